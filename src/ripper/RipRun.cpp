#include "ripper/RipRun.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "rtl/Paths.h"
#include "rtl/Streams.h"
#include "ripper/DiskOutput.h"
#include "ripper/GameDescriptor.h"
#include "ripper/Scanner.h"
#include "zip/LumZip.h"

namespace ripper {

namespace {

// Scans one entry for every kind in the set, in kind order, and hands each piece on.
void RipEntry(rtl::TMemoryStream& Entry, TMediaKinds Kinds, TPieceOutput& Output) {
  const auto size = static_cast<std::int32_t>(std::min<std::int64_t>(Entry.Size(), std::numeric_limits<std::int32_t>::max()));
  for (TMediaKind kind : AllMediaKinds) {
    if (!Kinds.Contains(kind)) continue;
    const TPieceList pieces = CutPieces(FindSignatures(Entry, size, KindSignature(kind)), size);
    for (size_t i = 0; i < pieces.size(); ++i) Output.Put(kind, static_cast<int>(i) + 1, ReadPiece(Entry, pieces[i]));
  }
}

}  // namespace

void RipRun(const TRipRequest& Request, zip::TLumZip& Engine, TRipFrontEnd& FrontEnd) {
  std::string name, vendor, version;
  ReadGameDescriptor(Engine, Request.SourcePath, name, vendor, version);  // on failure the strings stay empty
  vendor = rtl::Trim(CleanNamePart(vendor));
  name = rtl::Trim(CleanNamePart(name));
  version = rtl::Trim(CleanNamePart(version));
  if (!FrontEnd.ConfirmNames(vendor, name, version)) return;
  const std::string base = BaseName(vendor, name, version);

  Engine.Open(Request.SourcePath);
  std::unique_ptr<TPieceOutput> output;
  if (Request.Mode == TOutputMode::omZipFile) {
    Engine.Close();  // the archive output arrives with the writing side of the ZIP component
    return;
  }
  output = std::make_unique<TDiskOutput>(Request.Mode, Request.SourcePath, Request.OutputFolder, base);

  {
    rtl::TMemoryStream entry;  // one for the whole run; it keeps its memory between entries
    for (int i = 0; i < Engine.Entries().Count(); ++i) {
      entry.SetSize(0);
      Engine.Entries()[i].ExtractToStream(entry);
      entry.SetPosition(0);
      RipEntry(entry, Request.Kinds, *output);
    }
  }
  Engine.Close();
}

}  // namespace ripper
