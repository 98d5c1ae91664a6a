#include "ripper/DiskOutput.h"

#include <memory>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Streams.h"
#include "ripper/PieceWriter.h"

namespace ripper {

TDiskOutput::TDiskOutput(TOutputMode Mode, std::string SourcePath, std::string ThisFolder, std::string Base)
    : FMode(Mode), FSourcePath(std::move(SourcePath)), FThisFolder(std::move(ThisFolder)), FBase(std::move(Base)) {}

void TDiskOutput::Put(TMediaKind Kind, int Number, const TPiece&, const TPieceBytes& Piece) {
  const std::string folder = PieceFolder(FMode, FSourcePath, FThisFolder, FBase, Kind);
  rtl::ForceDirectories(folder);  // a folder that could not be made fails the file's creation below
  const auto taken = [](const std::string& Name) { return rtl::FileExists(Name); };
  // The file is made new, never over an existing one: when another writer took the name
  // between the search and the creation, the search goes on from the next number.
  std::unique_ptr<rtl::TFileStream> file;
  for (int n = Number; !file;) {
    TFreeName name = FindFreeName(folder, FBase, n, KindExtension(Kind), taken);
    try {
      file = std::make_unique<rtl::TFileStream>(name.Name, rtl::fmCreateNew);
      FWritten.push_back(std::move(name.Name));
    } catch (const rtl::EFCreateError&) {
      if (!rtl::FileExists(name.Name)) throw;
      n = name.Number + 1;
    }
  }
  // A piece that could not be read leaves an empty file under its name.
  if (Piece.Ok) WritePiece(Kind, Piece.Buffer.Data(), static_cast<std::int32_t>(Piece.Buffer.Size()), *file);
}

}  // namespace ripper
