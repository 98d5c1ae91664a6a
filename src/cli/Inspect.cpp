#include "cli/Inspect.h"

#include <ostream>

#include "cli/Kinds.h"
#include "rtl/FileSystem.h"
#include "ripper/GameDescriptor.h"
#include "ripper/PieceOutput.h"
#include "ripper/RipRun.h"
#include "zip/LumZip.h"

namespace cli {

namespace {

// Records what a rip into a new archive would name each piece, without writing anything.
class TListOutput : public ripper::TPieceOutput {
public:
  TListOutput(std::string Base, std::string Prefix, std::ostream& Out)
      : FBase(std::move(Base)), FPrefix(std::move(Prefix)), FOut(Out) {}
  void BeginEntry(const zip::TLumZipEntriesEntry& Entry) override { FEntry = Entry.CentralRecord.FileName; }
  void Put(ripper::TMediaKind Kind, int Number, const ripper::TPiece& Where, const ripper::TPieceBytes&) override {
    const std::string folder = ripper::PieceFolder(ripper::TOutputMode::omZipFile, "", "", FBase, Kind);
    ripper::TNumberLedger& numbers = FNumbers[Kind];
    const int n = numbers.FirstFree(Number);
    numbers.Take(n);
    FOut << FPrefix << KindWord(Kind) << '\t' << FEntry << '\t' << Where.Offset << '\t' << Where.Length << '\t'
         << ripper::PieceFileName(folder, FBase, n, ripper::KindExtension(Kind)) << '\n';
  }

private:
  std::string FBase, FPrefix, FEntry;
  std::ostream& FOut;
  ripper::TNumberLedger FNumbers[ripper::MediaKindCount];
};

}  // namespace

int Info(const std::vector<std::string>& Archives, std::ostream& Out) {
  int status = 0;
  for (size_t i = 0; i < Archives.size(); ++i) {
    const std::string path = CorePath(Archives[i]);
    zip::TLumZip engine;
    std::string name, vendor, version;
    if (!ripper::ReadGameDescriptor(engine, path, name, vendor, version)) status = 1;
    rtl::TFileInfo file;
    const bool exists = rtl::FindFile(path, file);
    int entries = 0;
    try {
      if (exists) {
        engine.Open(path);
        entries = engine.Entries().Count();
      }
    } catch (const std::exception&) {
    }
    if (i) Out << '\n';
    Out << "File: " << Archives[i] << "\nName: " << name << "\nVendor: " << vendor << "\nVersion: " << version
        << "\nSize: " << (exists ? file.Size : 0) << "\nEntries: " << entries << '\n';
  }
  return status;
}

int List(const std::vector<std::string>& Archives, ripper::TKindSet Kinds, ripper::TScanMode Scan,
         const TNameOverrides& Names, std::ostream& Out, std::ostream& Err) {
  int status = 0;
  for (const std::string& archive : Archives) {
    const std::string path = CorePath(archive);
    try {
      TListOutput output(PlannedBaseName(path, Names), Archives.size() > 1 ? archive + "\t" : "", Out);
      zip::TLumZip engine;
      engine.Open(path);
      ripper::RipEntries(engine, Kinds, output, Scan);
    } catch (const std::exception& e) {
      Err << archive << ": " << e.what() << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace cli
