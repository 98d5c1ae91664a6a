#include "cli/Inspect.h"

#include <algorithm>
#include <ostream>

#include "cli/Json.h"
#include "cli/Kinds.h"
#include "cli/Report.h"
#include "cli/Unicode.h"
#include "rtl/FileSystem.h"
#include "rtl/Streams.h"
#include "ripper/GameDescriptor.h"
#include "ripper/PieceOutput.h"
#include "ripper/RipRun.h"
#include "zip/LumZip.h"

namespace cli {

namespace {

// Records what a rip would name each piece, without writing anything.
class TListOutput : public ripper::TPieceOutput {
public:
  TListOutput(std::string Source, std::string Base, const TListTarget& Target)
      : FSource(std::move(Source)), FBase(std::move(Base)), FTarget(Target) {}
  void BeginEntry(const zip::TLumZipEntriesEntry& Entry) override { FEntry = Entry.CentralRecord.FileName; }
  void Put(ripper::TMediaKind Kind, int Number, const ripper::TPiece& Where, const ripper::TPieceBytes&) override {
    ripper::TNumberLedger& numbers = FNumbers[Kind];
    const int n = numbers.FirstFree(Number);
    numbers.Take(n);
    Pieces.push_back({Kind, FEntry, Where.Offset, Where.Length, PathOf(Kind, n)});
  }

  std::vector<ripper::TPieceRecord> Pieces;

private:
  // Inside a new archive the component stores "/"; on disk the system's separator.
  std::string PathOf(ripper::TMediaKind Kind, int Number) const {
    const bool relative = FTarget.Mode == ripper::TOutputMode::omZipFile ||
                          (FTarget.Mode == ripper::TOutputMode::omThisFolder && FTarget.OutDir.empty());
    const std::string folder = relative ? ripper::PieceFolder(ripper::TOutputMode::omZipFile, "", "", FBase, Kind)
                                        : ripper::PieceFolder(FTarget.Mode, FSource, FTarget.OutDir, FBase, Kind);
    std::string path = ripper::PieceFileName(folder, FBase, Number, ripper::KindExtension(Kind));
    if (FTarget.Mode == ripper::TOutputMode::omZipFile) std::replace(path.begin(), path.end(), '\\', '/');
    return SystemPath(path);
  }

  std::string FSource, FBase, FEntry;
  const TListTarget& FTarget;
  ripper::TNumberLedger FNumbers[ripper::MediaKindCount];
};

// The archive at Path opened in Engine; the reason when it cannot be.
std::string OpenArchive(zip::TLumZip& Engine, const std::string& Path) {
  try {
    Engine.Open(Path);
    if (!Engine.Active()) return "not a ZIP archive";
    return {};
  } catch (const std::exception& e) {
    return MessageText(e.what());
  }
}

}  // namespace

int Info(const std::vector<std::string>& Archives, bool Json, std::ostream& Out, std::ostream& Err) {
  int status = 0;
  for (size_t i = 0; i < Archives.size(); ++i) {
    const std::string path = CorePath(Archives[i]);
    zip::TLumZip engine;
    rtl::TFileInfo file;
    const bool exists = rtl::FindFile(path, file);
    int entries = 0;
    bool manifest = false;
    std::string error = OpenArchive(engine, path);
    if (error.empty()) {
      entries = engine.Entries().Count();
      manifest = engine.FileNames().IndexOf(ripper::ManifestName) >= 0;
    }
    engine.Close();
    std::string name, vendor, version;
    if (manifest && !ripper::ReadGameDescriptor(engine, path, name, vendor, version))
      error = "its manifest cannot be read";
    if (!error.empty()) {
      Err << Archives[i] << ": " << error << '\n';
      status = 1;
    }
    name = ManifestText(name);
    vendor = ManifestText(vendor);
    version = ManifestText(version);
    const std::int64_t size = exists ? file.Size : 0;
    if (Json) {
      Out << "{\"file\":" << JsonString(Archives[i]) << ",\"name\":" << JsonString(name)
          << ",\"vendor\":" << JsonString(vendor) << ",\"version\":" << JsonString(version) << ",\"size\":" << size
          << ",\"entries\":" << entries << ",\"manifest\":" << (manifest ? "true" : "false");
      if (!error.empty()) Out << ",\"error\":" << JsonString(error);
      Out << "}\n";
      continue;
    }
    if (i) Out << '\n';
    Out << "File: " << Archives[i] << "\nName: " << name << "\nVendor: " << vendor << "\nVersion: " << version
        << "\nSize: " << size << "\nEntries: " << entries << '\n';
    if (error.empty() && !manifest) Out << "The archive has no manifest (META-INF/MANIFEST.MF).\n";
  }
  return status;
}

int List(const std::vector<std::string>& Archives, ripper::TKindSet Kinds, ripper::TScanMode Scan,
         const TNameOverrides& Names, const TListTarget& Target, bool Json, std::ostream& Out, std::ostream& Err) {
  int status = 0;
  for (const std::string& archive : Archives) {
    const std::string path = CorePath(archive);
    const std::string base = PlannedBaseName(path, Names);
    TListOutput output(path, base, Target);
    std::vector<ripper::TEntryDamage> damaged;
    std::string error;
    try {
      zip::TLumZip engine;
      error = OpenArchive(engine, path);
      if (error.empty()) ripper::RipEntries(engine, Kinds, output, Scan, &damaged);
    } catch (const std::exception& e) {
      error = MessageText(e.what());
    }
    if (!error.empty()) {
      Err << archive << ": " << error << '\n';
      status = 1;
    }
    if (ReportDamage(archive, damaged, Err)) status = 1;
    if (Json) {
      Out << "{\"source\":" << JsonString(archive) << ",\"base\":" << JsonString(base) << ",\"pieces\":[";
      for (size_t i = 0; i < output.Pieces.size(); ++i) {
        const ripper::TPieceRecord& p = output.Pieces[i];
        Out << (i ? "," : "") << "{\"kind\":\"" << KindWord(p.Kind) << "\",\"entry\":" << JsonString(p.Entry)
            << ",\"offset\":" << p.Offset << ",\"length\":" << p.Length << ",\"path\":" << JsonString(p.Path) << "}";
      }
      Out << "]";
      if (!damaged.empty()) Out << ",\"damaged\":" << JsonDamage(damaged);
      if (!error.empty()) Out << ",\"error\":" << JsonString(error);
      Out << "}\n";
      continue;
    }
    const std::string prefix = Archives.size() > 1 ? archive + "\t" : "";
    for (const ripper::TPieceRecord& p : output.Pieces)
      Out << prefix << KindWord(p.Kind) << '\t' << p.Entry << '\t' << p.Offset << '\t' << p.Length << '\t' << p.Path
          << '\n';
  }
  return status;
}

int Test(const std::vector<std::string>& Archives, bool Json, std::ostream& Out, std::ostream& Err) {
  int status = 0;
  for (const std::string& archive : Archives) {
    zip::TLumZip engine;
    std::vector<ripper::TEntryDamage> damaged;
    int entries = 0;
    std::string error = OpenArchive(engine, CorePath(archive));
    try {
      rtl::TMemoryStream bytes;
      for (; error.empty() && entries < engine.Entries().Count(); ++entries) {
        zip::TLumZipEntriesEntry& entry = engine.Entries()[entries];
        bytes.SetSize(0);
        zip::TExtractCheck check;
        try {
          entry.ExtractToStream(bytes, check);
        } catch (...) {
          if (check.Fault == zip::TExtractFault::xfNone) throw;
        }
        if (auto damage = ripper::EntryDamage(entry, check)) damaged.push_back(std::move(*damage));
      }
    } catch (const std::exception& e) {
      error = MessageText(e.what());
    }
    if (!error.empty()) {
      Err << archive << ": " << error << '\n';
      status = 1;
    }
    if (ReportDamage(archive, damaged, Err)) status = 1;
    if (Json) {
      Out << "{\"source\":" << JsonString(archive) << ",\"entries\":" << entries;
      if (!damaged.empty()) Out << ",\"damaged\":" << JsonDamage(damaged);
      if (!error.empty()) Out << ",\"error\":" << JsonString(error);
      Out << "}\n";
    } else if (error.empty()) {
      Out << archive << ": " << entries << (entries == 1 ? " entry" : " entries") << ", "
          << (damaged.empty() ? "all whole and right" : std::to_string(damaged.size()) + " damaged") << '\n';
    }
  }
  return status;
}

}  // namespace cli
