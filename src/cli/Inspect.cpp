#include "cli/Inspect.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "cli/Counted.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Kinds.h"
#include "cli/Limits.h"
#include "cli/Report.h"
#include "cli/Unicode.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"
#include "rtl/Sha256.h"
#include "rtl/Streams.h"
#include "render/Render.h"
#include "ripper/GameDescriptor.h"
#include "ripper/PieceOutput.h"
#include "ripper/PieceWriter.h"
#include "ripper/PresentFiles.h"
#include "ripper/RipRun.h"
#include "ripper/exact/KindDescriptor.h"
#include "zip/LumZip.h"

namespace cli {

namespace {

// Records what a rip would name each piece, without writing anything. Into folders the names
// are those a rip would take now: past the names that exist, and, by the scan by structure, the
// file that already holds a piece's bytes.
class TListOutput : public ripper::TPieceOutput {
public:
  TListOutput(std::string Source, std::string Base, const TListTarget& Target)
      : FSource(std::move(Source)), FBase(std::move(Base)), FTarget(Target) {}
  void BeginEntry(const std::string& Entry) override { FEntry = Entry; }
  void Put(ripper::TMediaKind Kind, int Number, const ripper::TPiece& Where, const ripper::TPieceBytes& Piece) override {
    const ripper::TPieceNames names = NamesOf(Kind, Number);
    if (!OnDisk()) {
      ripper::TNumberLedger& numbers = FFolders[names.Folder].Numbers;
      const int n = numbers.FirstFree(Number);
      numbers.Take(n);
      return Add(Kind, Where, NamesOf(Kind, n), Piece);
    }
    const auto [state, fresh] = FFolders.try_emplace(names.Folder);
    ripper::TFolderState& folder = state->second;
    if (fresh && FScan == ripper::TScanMode::smExact) folder.Present.emplace(names.Folder);
    if (folder.Present && Piece.Ok) {
      const std::string there = folder.Present->Claim(Where, Piece);
      if (!there.empty()) return Add(Kind, Where, {names.Folder, there, {}}, Piece);
    }
    // A copy goes under its piece's name: a number whose copy's name exists is taken too.
    const bool copied = Copied(Kind, Piece);
    for (int n = folder.Numbers.FirstFree(Number);; n = folder.Numbers.FirstFree(n + 1)) {
      const ripper::TPieceNames taken = NamesOf(Kind, n);
      folder.Numbers.Take(n);
      if (!rtl::FileExists(taken.File) && !rtl::DirectoryExists(taken.File) &&
          (!copied || rtl::NodeKind(CopyOf(taken)) == rtl::TNodeKind::nkNone))
        return Add(Kind, Where, taken, Piece);
    }
  }

  std::vector<ripper::TPieceRecord> Pieces;
  std::vector<std::string> Shared;  // for each piece, the first copy of its bytes in the catalogue

private:
  // Without an output folder the paths are relative, as inside an archive.
  bool Relative() const { return FTarget.Mode == ripper::TOutputMode::omThisFolder && FTarget.OutDir.empty(); }
  bool OnDisk() const { return FTarget.Mode != ripper::TOutputMode::omZipFile && !Relative(); }
  ripper::TPieceNames NamesOf(ripper::TMediaKind Kind, int Number) const {
    return ripper::PieceNames(Relative() ? ripper::TOutputMode::omZipFile : FTarget.Mode, FSource, FTarget.OutDir,
                              FBase, Kind, Number);
  }
  // With the playable copies, a sound that browsers do not play gets one, if it decodes.
  bool Copied(ripper::TMediaKind Kind, const ripper::TPieceBytes& Piece) const {
    return FTarget.Playable && Piece.Ok &&
           ripper::exact::Descriptor(Kind).Class == ripper::exact::TKindClass::kcSound &&
           !render::BrowserPlays(Kind, Piece.Data, static_cast<std::size_t>(Piece.Length));
  }
  std::string CopyOf(const ripper::TPieceNames& Names) const {
    return ripper::GameFolder(Relative() ? ripper::TOutputMode::omZipFile : FTarget.Mode, FSource, FTarget.OutDir,
                              FBase) +
           render::PlayableFolder + "\\" + rtl::ExtractFileName(Names.File) + render::PlayableExtension;
  }
  // Inside a new archive the entry's name; on disk the file's, with the system's separator.
  void Add(ripper::TMediaKind Kind, const ripper::TPiece& Where, const ripper::TPieceNames& Names,
           const ripper::TPieceBytes& Piece) {
    const bool zip = FTarget.Mode == ripper::TOutputMode::omZipFile;
    ripper::TPieceRecord& p = Pieces.emplace_back();
    // The length the rip writes: a cut MIDI piece after its end-of-track trim.
    const std::int32_t length = Piece.Ok ? ripper::WrittenLength(Kind, Piece.Data, Piece.Length, FScan) : Where.Length;
    p = {Kind, FEntry, Where.Offset, length, SystemPath(zip ? Names.Entry : Names.File)};
    p.Rebuilt = Where.Rebuilt();
    p.Damaged = Where.Damaged;
    Shared.emplace_back();
    if (FTarget.Shared && Piece.Ok)
      Shared.back() = FTarget.Shared->FirstCopy(rtl::Sha256Hex(Piece.Data, static_cast<std::size_t>(length)),
                                                SystemPath(rtl::ExpandFileName(FSource)));
    if (!Copied(Kind, Piece)) return;
    std::string copy = CopyOf(Names);
    if (zip) std::replace(copy.begin(), copy.end(), '\\', '/');
    Pieces.back().Copy = SystemPath(copy);
  }

  std::string FSource, FBase, FEntry;
  const TListTarget& FTarget;
  std::map<std::string, ripper::TFolderState> FFolders;
};

// What went wrong with one archive: its error, its structure, its damaged entries, the bounds it met.
struct TFaults {
  std::string Error;
  zip::TStructureFault Structure = zip::TStructureFault::sfNone;
  std::vector<ripper::TEntryDamage> Damaged;
  std::vector<ripper::TLimitHit> Hits;
};

// The archive at Path opened in Engine by a checking reader; the reason when it cannot be, and
// the faults of its structure. Only Strict (test) counts a misplaced directory, which costs no entry.
void OpenArchive(zip::TLumZip& Engine, const std::string& Path, TFaults& Faults, bool Strict = false) {
  if (std::string refusal = RefusedInput(Path); !refusal.empty()) {
    Faults.Error = refusal;
    return;
  }
  try {
    Engine.Entries().SetScanBrokenDirectory(true);
    Engine.Open(Path);
    if (!Engine.Active()) Faults.Error = NotZipText(Path);
    const zip::TStructureFault fault = Engine.Entries().StructureFault();
    if (Strict || fault != zip::TStructureFault::sfDirectoryMisplaced) Faults.Structure = fault;
  } catch (const std::exception& e) {
    Faults.Error = ErrorText(e);
  }
}

// The archive's faults on Err; true when there are any.
bool ReportFaults(const std::string& Archive, const TFaults& Faults, std::ostream& Err) {
  if (!Faults.Error.empty()) Err << ShownPath(Archive) << ": " << ShownText(Faults.Error) << '\n';
  if (Faults.Structure != zip::TStructureFault::sfNone)
    Err << ShownPath(Archive) << ": " << StructureText(Faults.Structure) << '\n';
  const bool damaged = ReportDamage(Archive, Faults.Damaged, Err);
  const bool limited = ReportLimits(Archive, Faults.Hits, Err);
  return damaged || limited || !Faults.Error.empty() || Faults.Structure != zip::TStructureFault::sfNone;
}

// The end of an archive's JSON object: its faults, where there are any.
void JsonFaults(const TFaults& Faults, std::ostream& Out) {
  if (Faults.Structure != zip::TStructureFault::sfNone) Out << ",\"structure\":" << JsonString(StructureText(Faults.Structure));
  if (!Faults.Damaged.empty()) Out << ",\"damaged\":" << JsonDamage(Faults.Damaged);
  if (!Faults.Hits.empty()) Out << ",\"limits\":" << JsonLimits(Faults.Hits);
  if (!Faults.Error.empty()) Out << ",\"error\":" << JsonString(Faults.Error);
  Out << "}\n";
}

}  // namespace

int Info(const std::vector<std::string>& Archives, bool Json, std::ostream& Out, std::ostream& Err) {
  int status = 0;
  for (size_t i = 0; i < Archives.size(); ++i) {
    const std::string path = CorePath(Archives[i]);
    TSourceZip engine;
    rtl::TFileInfo file;
    const bool exists = rtl::FindFile(path, file);
    int entries = 0;
    bool manifest = false;
    TFaults faults;
    OpenArchive(engine, path, faults);
    if (faults.Error.empty()) {
      entries = engine.Entries().Count();
      manifest = engine.FileNames().IndexOf(ripper::ManifestName) >= 0;
    }
    engine.Close();
    std::string name, vendor, version;
    if (manifest &&
        !ripper::ReadGameDescriptor(engine, path, name, vendor, version, DefaultLimits.ManifestSize, &faults.Hits) &&
        faults.Hits.empty())
      faults.Error = "its manifest cannot be read";
    if (ReportFaults(Archives[i], faults, Err)) status = 1;
    name = NameText(name);
    vendor = NameText(vendor);
    version = NameText(version);
    const std::int64_t size = exists ? file.Size : 0;
    if (Json) {
      Out << "{" << JsonPath("file", Archives[i]) << ",\"name\":" << JsonString(name)
          << ",\"vendor\":" << JsonString(vendor) << ",\"version\":" << JsonString(version) << ",\"size\":" << size
          << ",\"entries\":" << entries << ",\"manifest\":" << (manifest ? "true" : "false");
      JsonFaults(faults, Out);
      continue;
    }
    if (i) Out << '\n';
    Out << "File: " << ShownPath(Archives[i]) << "\nName: " << ShownText(name) << "\nVendor: " << ShownText(vendor)
        << "\nVersion: " << ShownText(version)
        << "\nSize: " << size << "\nEntries: " << entries << '\n';
    if (faults.Error.empty() && !manifest) Out << "The archive has no manifest (META-INF/MANIFEST.MF).\n";
  }
  return status;
}

int List(const std::vector<std::string>& Archives, ripper::TKindSet Kinds, ripper::TScanMode Scan,
         const TNameOverrides& Names, const TListTarget& Target, const ripper::TRipLimits& Limits, bool Json,
         std::ostream& Out, std::ostream& Err) {
  int status = 0;
  for (const std::string& archive : Archives) {
    const std::string path = CorePath(archive);
    // The base name opens the archive: not one that would block.
    const std::string base = RefusedInput(path).empty() ? PlannedBaseName(path, Names, NamelessBase(path, Scan)) : std::string();
    TListOutput output(path, base, Target);
    TFaults faults;
    ripper::TKindCounts counts;
    try {
      TSourceZip engine;
      OpenArchive(engine, path, faults);
      if (faults.Error.empty())
        counts = ripper::RipEntries(engine, Kinds, output, Scan, &faults.Damaged, nullptr, nullptr, nullptr, Limits,
                                    &faults.Hits);
    } catch (const std::exception& e) {
      faults.Error = ErrorText(e);
    }
    if (ReportFaults(archive, faults, Err)) status = 1;
    if (Json) {
      Out << "{" << JsonPath("source", archive) << "," << JsonPath("base", base) << ",\"pieces\":[";
      for (size_t i = 0; i < output.Pieces.size(); ++i) {
        const ripper::TPieceRecord& p = output.Pieces[i];
        Out << (i ? "," : "") << "{\"kind\":\"" << KindWord(p.Kind) << "\"," << JsonName("entry", p.Entry)
            << ",\"offset\":" << p.Offset << ",\"length\":" << p.Length << "," << JsonPath("path", p.Path)
            << (p.Rebuilt ? ",\"rebuilt\":true" : "") << (p.Damaged ? ",\"damaged\":true" : "");
        if (!p.Copy.empty()) Out << "," << JsonPath("copy", p.Copy);
        if (!output.Shared[i].empty()) Out << "," << JsonPath("shared", output.Shared[i]);
        Out << "}";
      }
      Out << "]";
      if (Scan == ripper::TScanMode::smExact) Out << ",\"candidates\":" << JsonCandidates(counts.Candidates);
      JsonFaults(faults, Out);
      continue;
    }
    // One line a piece, its fields between tabs: a tab or a line break in a name is shown escaped.
    const std::string prefix = Archives.size() > 1 ? ShownPath(archive) + "\t" : "";
    for (size_t i = 0; i < output.Pieces.size(); ++i) {
      const ripper::TPieceRecord& p = output.Pieces[i];
      const std::string entry = ShownName(p.Entry);
      Out << prefix << KindWord(p.Kind) << '\t' << entry << '\t' << p.Offset << '\t' << p.Length << '\t'
          << ShownPath(p.Path) << (p.Rebuilt ? "\trebuilt" : "") << (p.Damaged ? "\tdamaged" : "")
          << (output.Shared[i].empty() ? "" : "\tshared " + ShownPath(output.Shared[i])) << '\n';
      if (!p.Copy.empty())
        Out << prefix << "playable\t" << entry << '\t' << p.Offset << '\t' << p.Length << '\t' << ShownPath(p.Copy)
            << '\n';
    }
    if (Target.Candidates)
      for (const ripper::TCandidateRecord& c : counts.Candidates)
        Out << prefix << (c.Truncated ? "truncated\t" : "rejected\t") << KindWord(c.Kind) << '\t'
            << ShownName(c.Entry) << '\t' << c.Offset << '\t' << c.Reason << '\n';
  }
  return status;
}

int Test(const std::vector<std::string>& Archives, const ripper::TRipLimits& Limits, bool Json, std::ostream& Out,
         std::ostream& Err) {
  int status = 0;
  for (const std::string& archive : Archives) {
    TSourceZip engine;
    TFaults faults;
    int entries = 0;
    OpenArchive(engine, CorePath(archive), faults, true);
    try {
      rtl::TMemoryStream bytes;
      ripper::TEntryGate gate(Limits, &faults.Hits, &faults.Damaged);
      for (; faults.Error.empty() && entries < engine.Entries().Count(); ++entries) {
        zip::TLumZipEntriesEntry& entry = engine.Entries()[entries];
        const ripper::TEntryGate::TPass pass = gate.Admit(entry);
        if (pass == ripper::TEntryGate::TPass::psStop) break;
        if (pass != ripper::TEntryGate::TPass::psExtract) continue;
        if (auto differs = ripper::LocalHeaderDamage(entry)) faults.Damaged.push_back(std::move(*differs));
        ripper::ExtractEntry(entry, bytes, &faults.Damaged);
      }
    } catch (const std::exception& e) {
      faults.Error = ErrorText(e);
    }
    if (ReportFaults(archive, faults, Err)) status = 1;
    if (Json) {
      Out << "{" << JsonPath("source", archive) << ",\"entries\":" << entries;
      JsonFaults(faults, Out);
    } else if (faults.Error.empty()) {
      std::string verdict;
      if (!faults.Damaged.empty()) verdict = std::to_string(faults.Damaged.size()) + " damaged";
      if (!faults.Hits.empty())
        verdict += (verdict.empty() ? "" : ", ") + std::to_string(faults.Hits.size()) + " over a limit";
      Out << ShownPath(archive) << ": " << Counted(entries, "entry", "entries") << ", "
          << (verdict.empty() ? "all whole and right" : verdict) << '\n';
    }
  }
  return status;
}

}  // namespace cli
