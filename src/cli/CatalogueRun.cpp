#include "cli/CatalogueRun.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>
#include <tuple>

#include "catalogue/Catalogue.h"
#include "catalogue/Writer.h"
#include "cli/Gallery.h"
#include "cli/Kinds.h"
#include "cli/Playable.h"
#include "cli/Unicode.h"
#include "rtl/DateTime.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"
#include "rtl/Sha256.h"

#include "Version.h"

namespace cli {

namespace {

using catalogue::TArchiveFile;

// A path as the catalogue holds it: absolute, in the system's form, and spelled as the file
// system spells it, so that a re-run finds a file it gives in another letter case.
std::string CataloguedPath(const std::string& Path) {
  return SystemPath(rtl::StoredSpelling(rtl::ExpandFileName(Path)));
}

// What makes two rips of one archive give the same pieces in the same places.
std::string OptionsText(const TRipOptions& O) {
  std::string s = std::string("scan=") + (O.Scan == ripper::TScanMode::smExact ? "exact" : "signature") +
                  "; kinds=" + std::to_string(O.Kinds.Bits()) + "; mode=" + std::to_string(static_cast<int>(O.Mode));
  if (O.Mode == ripper::TOutputMode::omThisFolder) s += "; out=" + CataloguedPath(CorePath(O.OutDir));
  if (O.Mode == ripper::TOutputMode::omZipFile) s += "; zip=" + CataloguedPath(CorePath(O.ZipPath));
  for (const auto& [key, value] : {std::pair{"vendor", &O.Names.Vendor}, {"name", &O.Names.Name}, {"version", &O.Names.Version}})
    if (*value) s += std::string("; ") + key + "=" + NameText(**value);  // as the rip names with it
  if (O.Dedupe) s += "; dedupe";
  return s;
}

constexpr const char* ModeWords[] = {"beside", "folder", "zip"};

TArchiveFile FileOf(const std::string& Archive, const rtl::TFileInfo& Info) {
  return {CataloguedPath(Archive), Info.Size, Info.Time};
}

TArchiveFile FileOf(const std::string& Archive) {
  rtl::TFileInfo info;
  if (!rtl::FindFile(Archive, info)) info = {};
  return FileOf(Archive, info);
}

void AddFlag(catalogue::TPieceRow& Piece, const char* Word) {
  Piece.Flags += std::string(Piece.Flags.empty() ? "" : " ") + Word;
}

std::string FaultWord(ripper::TEntryFault Fault) { return ripper::DamageText({"", Fault, ""}); }

// What an archive's records are made of, of its rip's summary.
ripper::TRipSummary RecordedPart(const ripper::TRipSummary& S) {
  ripper::TRipSummary part;
  part.BaseName = S.BaseName;
  part.Vendor = S.Vendor;
  part.Name = S.Name;
  part.Version = S.Version;
  part.Archive = S.Archive;
  part.Damaged = S.Damaged;
  part.Records = S.Records;
  return part;
}

// An archive's entry as the archive names it, with forward slashes.
std::string EntryName(std::string Path) {
  std::replace(Path.begin(), Path.end(), '\\', '/');
  return Path;
}

// The copies that the copier made, one for each of the rip's pieces (none without a copier),
// taken while it lives: the records are made later. Each Path is the file beside the page, or
// empty where the copy is the output's, which the piece's record names.
TMadeCopies MadeCopies(const ripper::TRipSummary& S, const TPlayableCopier* Copier) {
  if (!Copier) return {};
  TMadeCopies copies(S.Records.size());
  for (size_t i = 0; i < S.Records.size(); ++i) {
    const auto it = Copier->Sounds().find(SoundKey(S.Records[i]));
    if (it == Copier->Sounds().end() || it->second.CopySize < 0) continue;
    const TSoundFacts& f = it->second;
    // A copy that could not be written, or named, is none.
    if (!f.Copy.empty() || !S.Records[i].Copy.empty())
      copies[i] = catalogue::TCopyRow{f.Copy, f.CopySize, f.CopySha256};
  }
  return copies;
}

}  // namespace

TRunCatalogue::TRunCatalogue(const TRipOptions& Options)
    : FCatalogue(std::make_unique<catalogue::TCatalogue>(Options.Catalogue)),
      FOptions(OptionsText(Options)),
      FOutputFolder(CataloguedPath(CorePath(Options.OutDir))),
      FScan(Options.Scan),
      FMode(Options.Mode),
      FForce(Options.Force),
      FDedupe(Options.Dedupe),
      FLookups(std::make_unique<catalogue::TCatalogue>(Options.Catalogue, catalogue::TCatalogue::TUse::Look)),
      FWriter(std::make_unique<catalogue::TWriter>(*FCatalogue, FLock)) {
  FCatalogued = FLookups->HasArchives(FOptions);
}

TRunCatalogue::~TRunCatalogue() = default;

std::optional<ripper::TRipSummary> TRunCatalogue::Unchanged(const std::string& Archive, const rtl::TFileInfo& File,
                                                            bool Records) {
  // Only what was catalogued before the run can be unchanged: a catalogue that then held no rip
  // with these options is not asked.
  if (FForce || !FCatalogued) return std::nullopt;
  const TArchiveFile file = FileOf(Archive, File);
  std::optional<std::int64_t> id;
  {
    std::lock_guard<std::mutex> lock(FLookupLock);
    id = FLookups->FindUnchanged(file, FOptions);
    // A moved archive kept its size: one of a size never catalogued is new, unread.
    if (!id && !FLookups->HasSize(file.Size, FOptions)) return std::nullopt;
  }
  if (!id) {
    const std::string sha = rtl::Sha256OfFile(Archive);
    std::optional<catalogue::TCataloguedArchive> found;
    {
      std::lock_guard<std::mutex> lock(FLookupLock);
      found = FLookups->FindByContent(sha, FOptions);
    }
    // The same bytes still standing where they were catalogued are a copy, ripped on its own.
    if (!found || (found->Path != file.Path && rtl::FileExists(CorePath(found->Path)))) return std::nullopt;
    {
      std::lock_guard<std::mutex> lock(FLock);
      FCatalogue->Moved(found->Id, file);
    }
    id = found->Id;
  }
  std::lock_guard<std::mutex> lock(FLookupLock);
  if (Records) return CataloguedSummary(FLookups->Archives(*id).at(0));
  // A report shows only the counts: the pieces themselves are not read.
  ripper::TRipSummary s = CataloguedSummary(FLookups->Archives(*id, false).at(0));
  const auto counts = FLookups->PieceCounts(*id);
  for (ripper::TMediaKind k : ripper::ExactMediaKinds)
    if (const auto it = counts.find(KindWord(k)); it != counts.end()) s.Pieces[k] = static_cast<int>(it->second);
  return s;
}

catalogue::TArchiveRow TRunCatalogue::RowOf(const std::string& Archive, const ripper::TRipSummary& S,
                                            const TMadeCopies& Copies) const {
  catalogue::TArchiveRow row;
  row.File = FileOf(Archive);
  row.Sha256 = rtl::Sha256OfFile(Archive);
  row.Vendor = S.Vendor;
  row.Name = S.Name;
  row.Version = S.Version;
  row.BaseName = S.BaseName;
  row.Options = FOptions;
  row.Scan = FScan == ripper::TScanMode::smExact ? "exact" : "signature";
  row.OutputMode = ModeWords[static_cast<int>(FMode)];
  if (FMode == ripper::TOutputMode::omThisFolder) row.OutputFolder = FOutputFolder;
  row.Program = std::string("voxlet-cli ") + VOXLET_VERSION;
  row.RippedAt = rtl::Now();
  if (!S.Archive.empty()) row.OutputArchive = CataloguedPath(S.Archive);
  // Names in UTF-8, as the tool prints them: a name that is not is no text for SQLite. A detail
  // may quote another entry's name.
  for (const ripper::TEntryDamage& d : S.Damaged)
    row.Faults.push_back({EntryText(d.Entry), FaultWord(d.Fault), MessageText(d.Detail)});
  // A rip's pieces stand in a few folders: each is spelled out once, its files as they were made.
  std::map<std::string, std::string> folders;
  const auto cataloguedFile = [&](const std::string& Path) {
    const auto [at, fresh] = folders.try_emplace(rtl::ExtractFilePath(Path));
    if (fresh) at->second = CataloguedPath(at->first);
    return at->second + rtl::ExtractFileName(Path);
  };
  for (size_t i = 0; i < S.Records.size(); ++i) {
    const ripper::TPieceRecord& r = S.Records[i];
    catalogue::TPieceRow p;
    p.Kind = KindWord(r.Kind);
    p.Sha256 = r.Sha256;
    p.Size = r.Length;
    p.Entry = EntryText(r.Entry);
    p.Offset = r.Offset;
    if (r.Width > 0 && r.Height > 0) p.Width = r.Width, p.Height = r.Height;
    if (r.DurationMs >= 0) p.DurationMs = r.DurationMs;
    p.Path = S.Archive.empty() ? cataloguedFile(r.Path) : EntryName(r.Path);
    if (r.Rebuilt) AddFlag(p, "rebuilt");
    if (r.Damaged) AddFlag(p, "damaged");
    if (i < Copies.size()) p.Copy = Copies[i];
    if (p.Copy)
      p.Copy->Path = !p.Copy->Path.empty() ? cataloguedFile(p.Copy->Path)
                     : S.Archive.empty()   ? cataloguedFile(r.Copy)
                                           : EntryName(r.Copy);
    row.Pieces.push_back(std::move(p));
  }
  return row;
}

void TRunCatalogue::Record(const std::string& Archive, ripper::TRipSummary& S, const TPlayableCopier* Copier,
                           std::vector<std::string>& Shared) {
  TMadeCopies copies = MadeCopies(S, Copier);
  // Pieces inside a new archive stay there: their records are made and written on the writer's
  // thread, from a copy of what they are made of, while the rips go on.
  if (!FDedupe || !S.Archive.empty())
    return FWriter->Hand([this, Archive, S = RecordedPart(S), Copies = std::move(copies)] {
      return RowOf(Archive, S, Copies);
    }, Archive);
  catalogue::TArchiveRow row = RowOf(Archive, S, copies);
  // Files give way to the first copy of their bytes.
  std::lock_guard<std::mutex> lock(FLock);
  for (size_t i = 0; i < S.Records.size(); ++i) {
    ripper::TPieceRecord& r = S.Records[i];
    catalogue::TPieceRow& p = row.Pieces[i];
    const auto first = FCatalogue->FirstCopy(p.Sha256, row.File.Path);
    if (!first || first->Path == p.Path || !rtl::FileExists(CorePath(first->Path))) continue;
    const std::string link = r.Path + ".link.tmp";
    rtl::DeleteFile(link);  // a leftover of a killed run
    p.FirstCopy = first->Id;
    AddFlag(p, "shared");
    Shared.push_back(r.Path);
    if (rtl::MakeHardLink(CorePath(first->Path), link) && rtl::MoveReplacing(link, r.Path)) {
      AddFlag(p, "linked");
    } else {
      // No second name here: the bytes stand only at the first copy, which the records name.
      rtl::DeleteFile(link);
      rtl::DeleteFile(r.Path);
      S.Written.erase(std::remove(S.Written.begin(), S.Written.end(), r.Path), S.Written.end());
      r.Path = CorePath(first->Path);
      p.Path = first->Path;
    }
  }
  FCatalogue->Record(row);
}

std::vector<std::pair<std::string, std::string>> TRunCatalogue::Flush() {
  {
    // Its lookups end: what the writer commits meanwhile need not wait for them to be checkpointed.
    std::lock_guard<std::mutex> lock(FLookupLock);
    FLookups->Commit();
  }
  std::vector<std::pair<std::string, std::string>> failures;
  for (catalogue::TWriteFailure& f : FWriter->Flush()) failures.emplace_back(std::move(f.Name), std::move(f.Reason));
  return failures;
}

TCatalogueCopies::TCatalogueCopies(const std::string& File) {
  // Looking must not leave a new catalogue behind.
  if (!rtl::FileExists(CorePath(File))) throw std::runtime_error("no catalogue '" + PathText(File) + "'");
  FCatalogue = std::make_unique<catalogue::TCatalogue>(File);
}

TCatalogueCopies::~TCatalogueCopies() = default;

std::string TCatalogueCopies::FirstCopy(const std::string& Sha256, const std::string& Archive) {
  // The archive as the catalogue spells it, so that none of its own pieces is another's.
  const auto first = FCatalogue->FirstCopy(Sha256, CataloguedPath(CorePath(Archive)));
  return first ? first->Path : std::string();
}

ripper::TRipSummary CataloguedSummary(const catalogue::TArchiveRow& A) {
  ripper::TRipSummary s;
  s.BaseName = A.BaseName;
  s.Vendor = A.Vendor;
  s.Name = A.Name;
  s.Version = A.Version;
  if (!A.OutputArchive.empty()) s.Archive = CorePath(A.OutputArchive);
  for (const catalogue::TPieceRow& p : A.Pieces) {
    ripper::TPieceRecord r;
    for (ripper::TMediaKind k : ripper::ExactMediaKinds)
      if (p.Kind == KindWord(k)) r.Kind = k;
    r.Entry = p.Entry;
    r.Offset = static_cast<std::int32_t>(p.Offset);
    r.Length = static_cast<std::int32_t>(p.Size);
    r.Path = A.OutputArchive.empty() ? CorePath(p.Path) : p.Path;
    r.Width = static_cast<std::int32_t>(p.Width.value_or(0));
    r.Height = static_cast<std::int32_t>(p.Height.value_or(0));
    r.DurationMs = static_cast<std::int32_t>(p.DurationMs.value_or(-1));
    const std::string flags = " " + p.Flags + " ";
    r.Rebuilt = flags.find(" rebuilt ") != std::string::npos;
    r.Damaged = flags.find(" damaged ") != std::string::npos;
    if (p.Copy) r.CopySize = p.Copy->Size, r.CopySha256 = p.Copy->Sha256;
    ++s.Pieces[r.Kind];
    s.Records.push_back(std::move(r));
  }
  for (const catalogue::TFaultRow& f : A.Faults) {
    ripper::TEntryDamage d{f.Entry, ripper::TEntryFault::efCrcMismatch, f.Detail};
    for (auto fault : {ripper::TEntryFault::efCrcMismatch, ripper::TEntryFault::efShortData,
                       ripper::TEntryFault::efLocalHeaderMissing, ripper::TEntryFault::efUnsupportedMethod,
                       ripper::TEntryFault::efBadData})
      if (f.Fault == FaultWord(fault)) d.Fault = fault;
    s.Damaged.push_back(std::move(d));
  }
  return s;
}

int CatalogueGallery(const std::string& File, const std::string& SoundFont, std::ostream& Out, std::ostream& Err) {
  catalogue::TCatalogue c(File);
  const std::vector<catalogue::TArchiveRow> archives = c.Archives();
  std::vector<ripper::TRipSummary> summaries;
  for (const catalogue::TArchiveRow& a : archives) summaries.push_back(CataloguedSummary(a));
  const auto modeOf = [](const std::string& Word) {
    return static_cast<ripper::TOutputMode>(std::find(std::begin(ModeWords), std::end(ModeWords), Word) - ModeWords);
  };
  // The rips that put their pages in one place share an index.
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<TGalleryGame>> places;
  std::vector<std::unique_ptr<TPlayableCopier>> sounds;
  for (size_t i = 0; i < archives.size(); ++i) {
    const catalogue::TArchiveRow& a = archives[i];
    sounds.push_back(
        CopyRecorded(summaries[i], modeOf(a.OutputMode), CorePath(a.File.Path), CorePath(a.OutputFolder), SoundFont));
    places[{a.Scan, a.OutputMode, a.OutputFolder}].push_back(
        {a.File.Path, CorePath(a.File.Path), a.File.Size, a.RippedAt, &summaries[i], "", &sounds.back()->Sounds()});
  }
  int status = 0;
  for (const auto& [place, games] : places) {
    const auto& [scan, mode, folder] = place;
    const ripper::TOutputMode m = modeOf(mode);
    std::string opening;
    status |= WriteGalleries(games, m, CorePath(folder), scan == "exact" ? ripper::TScanMode::smExact : ripper::TScanMode::smSignature,
                             opening, Err);
    if (!opening.empty()) Out << "Gallery: " << ShownPath(SystemPath(opening)) << '\n';
  }
  return status;
}

}  // namespace cli
