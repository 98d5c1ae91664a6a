#include "cli/Batch.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>

#include "cli/Committer.h"
#include "cli/Counted.h"
#include "cli/FolderTurns.h"
#include "cli/Gallery.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Kinds.h"
#include "cli/Limits.h"
#include "cli/Playable.h"
#include "cli/Report.h"
#include "cli/Unicode.h"
#include "rtl/DateTime.h"
#include "rtl/FileSystem.h"
#include "rtl/Interrupt.h"
#include "rtl/Paths.h"
#include "rtl/Text.h"
#include "rtl/WholeFile.h"
#include "ripper/DiskOutput.h"
#include "ripper/RipRun.h"
#include "zip/LumZip.h"

namespace cli {

namespace {

// Answers the run's two questions from the command line. Names the system cannot make end the
// run there, before anything is written; Refusal then says why.
class TCliFrontEnd : public ripper::TRipFrontEnd {
public:
  TCliFrontEnd(const TNameOverrides& Names, std::string ZipFile, TNamesOnDisk Where, std::string Nameless)
      : FNames(Names), FZipFile(std::move(ZipFile)), FWhere(Where), FNameless(std::move(Nameless)) {}
  bool ConfirmNames(std::string& Vendor, std::string& Name, std::string& Version) override {
    const TGameNames names = ToolNames(Vendor, Name, Version, FNames, FNameless);
    FRefusal = RefusedNames(names, FWhere);
    Vendor = names.Vendor;
    Name = names.Name;
    Version = names.Version;
    return FRefusal.empty();
  }
  bool ChooseZipFile(const std::string&, std::string& FileName) override {
    FileName = FZipFile;
    return true;
  }
  const std::string& Refusal() const noexcept { return FRefusal; }

private:
  const TNameOverrides& FNames;
  std::string FZipFile;
  TNamesOnDisk FWhere;
  std::string FNameless;
  std::string FRefusal;
};

// What an archive's rip gave, kept from its start until it is reported (or, with pages, until
// they are written): a collection's archives are many.
struct TJobResult {
  // A directory the entries had to be found without; a misplaced one costs none.
  zip::TStructureFault Structure = zip::TStructureFault::sfNone;
  ripper::TRipSummary Summary;
  std::vector<std::string> Shared;          // pieces stored once with another archive's
  std::unique_ptr<TPlayableCopier> Copier;  // with a gallery or playable copies
};

struct TJob {
  std::string Source;  // as given
  std::string Path;    // in the core's form
  std::string Base;
  std::string ZipFile;
  std::string Error;   // a planning error: the job is not run
  bool Unchanged = false;  // catalogued so: not ripped again
  std::int64_t Size = 0;
  double Time = 0;     // when the rip began
  bool Finished = false;
  std::unique_ptr<TJobResult> Result;
};

// A -z name that stands for one archive, not a folder of them.
bool NamesAZipFile(const std::string& Path) {
  return Path.size() >= 4 && rtl::AnsiSameText(Path.substr(Path.size() - 4), ".zip");
}

// Into a folder, the archives are named after their games. One game goes into a folder that
// exists, or into a file of that name.
bool ZipIntoFolder(std::size_t Count, const TRipOptions& O) {
  return O.Mode == ripper::TOutputMode::omZipFile && (Count > 1 || rtl::DirectoryExists(CorePath(O.ZipPath)));
}

// A job for the archive Source, not yet planned.
TJob JobOf(std::string Source) {
  TJob job;
  job.Path = CorePath(Source);
  job.Source = std::move(Source);
  return job;
}

// Plans the archives of a run: each apart from the others first, then numbered in input order,
// keeping only what numbering needs.
class TPlanner {
public:
  TPlanner(const TRipOptions& Options, bool IntoFolder, TBatchCatalogue* Catalogue)
      : O(Options), FIntoFolder(IntoFolder), FCatalogue(Catalogue) {}
  // The job of the archive Source as far as no other archive matters: safe from any worker.
  TJob Prepare(std::string Source) const;
  // Numbers the I-th archive's job among those placed before it; gives the key of the folder
  // that its pieces go into. In input order, one at a time.
  std::string Place(std::size_t I, TJob& Job);

private:
  void PlanZipFile(TJob& Job);
  const TRipOptions& O;
  bool FIntoFolder;
  TBatchCatalogue* FCatalogue;
  std::map<std::string, int> FSeen;  // archives' base names so far, ignoring case: the last number each took
  std::set<std::string> FPlanned;    // the archive names this run has given, ignoring case
};

TJob TPlanner::Prepare(std::string Source) const {
  TJob job = JobOf(std::move(Source));
  // Nothing is opened that would block or never end.
  job.Error = RefusedInput(job.Path);
  rtl::TFileInfo info;
  if (!rtl::FindFile(job.Path, info)) info = {};
  job.Size = info.Size;
  // An archive catalogued unchanged is not opened at all: its last rip's summary stands for it.
  if (job.Error.empty() && FCatalogue) {
    try {
      // Only the pages show its pieces.
      if (auto last = FCatalogue->Unchanged(job.Path, info, O.Gallery)) {
        job.Result = std::make_unique<TJobResult>();
        job.Result->Summary = std::move(*last);
        job.Unchanged = true;
        job.Base = job.Result->Summary.BaseName;
      }
    } catch (const std::exception& e) {
      job.Error = ErrorText(e);
    }
  }
  if (job.Error.empty() && !job.Unchanged) job.Base = PlannedBaseName(job.Path, O.Names, NamelessBase(job.Path, O.Scan));
  return job;
}

std::string TPlanner::Place(std::size_t I, TJob& Job) {
  if (O.Mode == ripper::TOutputMode::omZipFile) {
    PlanZipFile(Job);
    return std::to_string(I);  // each its own archive: none waits for another
  }
  if (O.Mode == ripper::TOutputMode::omSourceFolder)
    return rtl::AnsiLowerCase(rtl::ExtractFilePath(rtl::ExpandFileName(Job.Path)) + Job.Base);
  return rtl::AnsiLowerCase(Job.Base);
}

void TPlanner::PlanZipFile(TJob& Job) {
  if (!Job.Error.empty()) return;
  if (!FIntoFolder) {
    Job.ZipFile = CorePath(O.ZipPath);
  } else {
    // A game whose own base name is another's numbered one ("X (2)") takes the next free number:
    // two games of one run never share an archive.
    int& n = FSeen[rtl::AnsiLowerCase(Job.Base)];
    std::string name;
    do {
      ++n;
      name = Job.Base + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".zip";
    } while (!FPlanned.insert(rtl::AnsiLowerCase(name)).second);
    Job.ZipFile = rtl::IncludeTrailingBackslash(CorePath(O.ZipPath)) + name;
  }
  if (Job.Unchanged) return;  // its archive stands from the rip it had: nothing is written
  // Only a regular file is ever replaced: never a device, FIFO, socket, link or folder.
  const rtl::TNodeKind there = rtl::NodeKind(Job.ZipFile);
  if (there != rtl::TNodeKind::nkNone && there != rtl::TNodeKind::nkFile)
    Job.Error = FaultText({rtl::TFileOperation::foReplace, Job.ZipFile, 0});
  else if (there == rtl::TNodeKind::nkFile && !O.Overwrite)
    Job.Error = "'" + PathText(SystemPath(Job.ZipFile)) + "' exists (use --overwrite to replace it)";
}

// Only a whole rip is catalogued: another run completes the rest.
void Record(TJob& Job, TBatchCatalogue* Catalogue) {
  TJobResult& r = *Job.Result;
  if (Catalogue && !r.Summary.Cancelled) Catalogue->Record(Job.Path, r.Summary, r.Copier.get(), r.Shared);
}

// A rip into folders hands its pieces over unnamed (Unsynced), to be named by CommitJob.
void RunJob(TJob& Job, const TRipOptions& O, bool ZipIntoFolder, TBatchCatalogue* Catalogue,
            rtl::TPendingFiles& Pending, std::unique_ptr<ripper::TDiskOutput>& Unsynced) {
  if (!Job.Result) Job.Result = std::make_unique<TJobResult>();
  TJobResult& r = *Job.Result;
  if (!Job.Error.empty()) return;
  Job.Time = rtl::Now();
  try {
    if (Job.Unchanged) {
      // Its page plays its sounds all the same, through copies made again where its rip put them.
      if (O.Gallery) r.Copier = CopyRecorded(r.Summary, O.Mode, Job.Path, CorePath(O.OutDir), O.SoundFont, &Pending);
      return;
    }
    TSourceZip engine;
    // A file that is no archive would rip to nothing without a word; its names mean nothing.
    engine.Entries().SetScanBrokenDirectory(true);
    engine.Open(Job.Path);
    if (engine.Entries().StructureFault() != zip::TStructureFault::sfDirectoryMisplaced)
      r.Structure = engine.Entries().StructureFault();
    if (!engine.Active()) {
      Job.Error = NotZipText(Job.Path);
      return;
    }
    engine.Close();
    const TNamesOnDisk where = O.Mode != ripper::TOutputMode::omZipFile ? TNamesOnDisk::ndFolder
                               : ZipIntoFolder                          ? TNamesOnDisk::ndFileName
                                                                        : TNamesOnDisk::ndNone;
    const std::string nameless = NamelessBase(Job.Path, O.Scan);
    TCliFrontEnd frontEnd(O.Names, Job.ZipFile, where, nameless);
    ripper::TRipRequest request{Job.Path, O.Kinds, O.Mode, CorePath(O.OutDir), O.Scan};
    request.NamelessBase = nameless;
    request.ReportDamage = true;
    request.KeepRecords = O.Gallery || Catalogue;
    request.HashPieces = Catalogue != nullptr;
    request.SkipPresent = O.Scan == ripper::TScanMode::smExact;  // the window numbers on
    if (O.Gallery || O.Playable) {
      const bool toZip = O.Mode == ripper::TOutputMode::omZipFile;
      // Folder outputs put the copies beside the page anyway; a page cannot play them in an archive.
      r.Copier = std::make_unique<TPlayableCopier>(O.SoundFont, O.Playable || !toZip,
                                                   O.Gallery && toZip ? CopiesBeside(Job.ZipFile) : "", &Pending);
      request.Copier = r.Copier.get();
    }
    request.Limits = O.Limits;
    request.WholeFiles = true;
    request.Pending = &Pending;
    request.Utf8Names = true;  // the tool's text is UTF-8 on every system
    request.Unsynced = &Unsynced;
    ripper::RipRun(request, engine, frontEnd, &r.Summary);
    if (!frontEnd.Refusal().empty()) Job.Error = frontEnd.Refusal();
    else if (!Unsynced) Record(Job, Catalogue);
  } catch (const std::exception& e) {
    Job.Error = ErrorText(e);
  }
}

// Names the pieces of a job that RunJob handed over, once they are on the disk: only then is
// it catalogued and reported.
void CommitJob(TJob& Job, ripper::TDiskOutput& Output, TBatchCatalogue* Catalogue) {
  try {
    ripper::CommitRun(Output, Job.Result->Summary);
    Record(Job, Catalogue);
  } catch (const std::exception& e) {
    Job.Error = ErrorText(e);
  }
}

// The kinds that a run of this scan mode reports on.
template <typename F> void ForEachKind(ripper::TScanMode Scan, F Each) {
  if (Scan == ripper::TScanMode::smExact)
    for (ripper::TMediaKind k : ripper::ExactMediaKinds) Each(k);
  else
    for (ripper::TMediaKind k : ripper::AllMediaKinds) Each(k);
}

// {"wav":1,...} over the kinds of the scan mode.
std::string JsonCounts(ripper::TScanMode Scan, const std::array<int, ripper::MediaKindCount>& Counts) {
  std::string s = "{";
  ForEachKind(Scan, [&](ripper::TMediaKind k) {
    if (k) s += ",";
    s += JsonString(KindWord(k)) + ":" + std::to_string(Counts[k]);
  });
  return s + "}";
}

// "Key":["path",...] in the system's form, with their bytes where one is not UTF-8.
std::string JsonFiles(const std::string& Key, const std::vector<std::string>& Paths) {
  std::vector<std::string> system;
  for (const std::string& p : Paths) system.push_back(SystemPath(p));
  return JsonPaths(Key, system);
}

std::string JsonLine(const TJob& Job, ripper::TScanMode Scan) {
  const TJobResult& r = *Job.Result;
  std::string s = "{" + JsonPath("source", Job.Source) + "," + JsonPath("base", Job.Base) +
                  ",\"pieces\":" + JsonCounts(Scan, r.Summary.Pieces);
  if (Scan == ripper::TScanMode::smExact)
    s += ",\"rejected\":" + JsonCounts(Scan, r.Summary.Rejected) + ",\"truncated\":" +
         JsonCounts(Scan, r.Summary.Truncated) + ",\"candidates\":" + JsonCandidates(r.Summary.Candidates);
  s += "," + JsonFiles("written", r.Summary.Written);
  if (!r.Summary.Present.empty()) s += "," + JsonFiles("present", r.Summary.Present);
  if (!r.Summary.Copies.empty()) s += "," + JsonFiles("copies", r.Summary.Copies);
  if (Job.Unchanged) s += ",\"unchanged\":true";
  if (!r.Shared.empty()) s += "," + JsonFiles("shared", r.Shared);
  if (!r.Summary.Archive.empty()) s += "," + JsonPath("archive", SystemPath(r.Summary.Archive));
  if (r.Structure != zip::TStructureFault::sfNone) s += ",\"structure\":" + JsonString(StructureText(r.Structure));
  if (!r.Summary.Damaged.empty()) s += ",\"damaged\":" + JsonDamage(r.Summary.Damaged);
  if (!r.Summary.LimitHits.empty()) s += ",\"limits\":" + JsonLimits(r.Summary.LimitHits);
  if (!Job.Error.empty()) s += ",\"error\":" + JsonString(Job.Error);
  return s + "}";
}

// "png 3, wav 1" for the kinds with a count, and their total.
std::string CountList(ripper::TScanMode Scan, const std::array<int, ripper::MediaKindCount>& Counts, int& Total) {
  std::string kinds;
  Total = 0;
  ForEachKind(Scan, [&](ripper::TMediaKind k) {
    Total += Counts[k];
    if (Counts[k]) kinds += std::string(kinds.empty() ? "" : ", ") + KindWord(k) + " " + std::to_string(Counts[k]);
  });
  return kinds;
}

std::string Summary(const TJob& Job, ripper::TScanMode Scan) {
  const TJobResult& r = *Job.Result;
  int total = 0;
  const std::string kinds = CountList(Scan, r.Summary.Pieces, total);
  std::string line = PathText(Job.Source) + ": " + (Job.Unchanged ? "unchanged, " : "") + Counted(total, "piece", "pieces");
  if (!kinds.empty()) line += " (" + kinds + ")";
  if (const size_t n = r.Shared.size()) line += ", " + std::to_string(n) + " shared";
  if (Scan == ripper::TScanMode::smExact) {
    for (const auto& [what, counts] : {std::pair{"rejected", &r.Summary.Rejected}, {"truncated", &r.Summary.Truncated}}) {
      int n = 0;
      const std::string list = CountList(Scan, *counts, n);
      if (n) line += std::string(", ") + std::to_string(n) + " " + what + " (" + list + ")";
    }
  }
  if (const size_t n = r.Summary.Present.size()) line += ", " + std::to_string(n) + " already there";
  if (const size_t n = r.Summary.Damaged.size())
    line += ", " + Counted(n, "entry", "entries") + " damaged";
  if (!r.Summary.Archive.empty()) line += " -> " + PathText(SystemPath(r.Summary.Archive));
  return line;
}

// The lines of one archive that is done: its error and damaged entries on Err, its summary or
// JSON object on Out. True when it failed.
bool Report(const TJob& Job, const TRipOptions& O, std::ostream& Out, std::ostream& Err) {
  const TJobResult& r = *Job.Result;
  if (!Job.Error.empty()) Err << ShownPath(Job.Source) << ": " << ShownText(Job.Error) << '\n';
  const bool broken = r.Structure != zip::TStructureFault::sfNone;
  if (broken) Err << ShownPath(Job.Source) << ": " << StructureText(r.Structure) << '\n';
  // The other pieces are written; the damaged entries' are what they gave.
  const bool damaged = ReportDamage(Job.Source, r.Summary.Damaged, Err);
  const bool limited = ReportLimits(Job.Source, r.Summary.LimitHits, Err);
  if (O.Json)
    Out << JsonLine(Job, O.Scan) << '\n';
  else if (!O.Quiet && Job.Error.empty())
    Out << ShownText(Summary(Job, O.Scan)) << '\n';
  return broken || damaged || limited || !Job.Error.empty();
}

}  // namespace

int RipBatch(const TRipOptions& O, std::ostream& Out, std::ostream& Err, bool Progress, TBatchCatalogue* Catalogue) {
  const TInputs inputs = CollectArchives(O.Inputs);
  const std::size_t count = inputs.Count();
  const bool toZip = O.Mode == ripper::TOutputMode::omZipFile;
  if (toZip && count > 1 && NamesAZipFile(O.ZipPath)) {
    Err << "voxlet-cli: -z '" << ShownPath(O.ZipPath) << "' names one archive, but there are " << count
        << " games: give a folder for their archives\n";
    return 2;
  }
  int status = 0;
  for (const std::string& folder : inputs.EmptyFolders) {
    Err << ShownPath(folder) << ": no .jar archive in this folder\n";
    status = 1;
  }
  // An interrupt leaves no temporary file behind: the pieces, archives and pages in the making go.
  rtl::TPendingFiles pending;
  const rtl::TInterruptGuard guard([&pending] { pending.DeleteAllAndHold(); });
  const bool intoFolder = ZipIntoFolder(count, O);
  if (toZip) {
    // The archives' folder is made as -o makes its own; one that cannot be fails each save.
    const std::string folder = intoFolder ? CorePath(O.ZipPath) : rtl::ExtractFilePath(CorePath(O.ZipPath));
    if (count && !folder.empty()) rtl::ForceDirectories(folder);
  }

  // The jobs from the first not yet reported (all of them, with pages) to the last placed: a
  // collection's archives are many. Its references stay valid as jobs come and go at its ends.
  std::deque<TJob> jobs;
  std::size_t first = 0, reported = 0;
  std::mutex jobsLock;  // jobs, and the reports
  const auto jobAt = [&](size_t I) -> TJob& {
    std::lock_guard<std::mutex> lock(jobsLock);
    return jobs[I - first];
  };
  TPlanner planner(O, intoFolder, Catalogue);
  const int threads = std::max(1, std::min<int>(O.Jobs, static_cast<int>(count)));
  // The archives prepared and not yet placed, I at I % ahead: a few for each worker, so that a
  // catalogue's lookups stay close to the rips they are for.
  const std::size_t ahead = 4 * static_cast<std::size_t>(threads);
  std::vector<TJob> prepared(ahead);
  TFolderTurns turns(
      count, ahead, [&](size_t I) { prepared[I % ahead] = planner.Prepare(inputs.Archive(I)); },
      [&](size_t I, std::exception_ptr Failed) {
        TJob job = std::move(prepared[I % ahead]);
        if (Failed) {
          // What it kept is another archive's, or half made.
          job = JobOf(inputs.Archive(I));
          try {
            std::rethrow_exception(Failed);
          } catch (const std::exception& e) {
            job.Error = ErrorText(e);
          }
        }
        std::string key = planner.Place(I, job);
        std::lock_guard<std::mutex> lock(jobsLock);
        jobs.push_back(std::move(job));
        return key;
      });

  // Each archive's lines come as soon as it and every one before it are done, in input order.
  size_t done = 0;
  std::int64_t bytes = 0;
  const auto finish = [&](size_t I) {
    {
      std::lock_guard<std::mutex> lock(jobsLock);
      TJob& job = jobs[I - first];
      job.Finished = true;
      ++done;
      bytes += job.Size;
      const std::string source = Progress ? ShownPath(job.Source) : std::string();
      if (Progress) Err << "\r\x1b[K";
      for (; reported - first < jobs.size() && jobs[reported - first].Finished; ++reported) {
        if (Report(jobs[reported - first], O, Out, Err)) status = 1;
        // Only the pages need an archive once it is reported: memory stays flat over a collection.
        if (!O.Gallery) jobs.pop_front(), ++first;
      }
      Out << std::flush;
      if (Progress) Err << "[" << done << "/" << count << "] " << bytes / (1024 * 1024) << " MiB  " << source << "\x1b[K";
      Err << std::flush;
    }
    turns.Settled(I);
  };
  {
    // A rip into folders is reported once its pieces are named; one whose folder the next rip
    // shares is named first, for the next one to number on past and find present.
    TCommitter committer([&](size_t I, ripper::TDiskOutput& Output) {
      CommitJob(jobAt(I), Output, Catalogue);
      finish(I);
    });
    std::vector<std::thread> pool;
    std::function<void()> startOthers;  // once, at the first archive to rip
    const auto worker = [&](bool First) {
      std::optional<size_t> last;
      while (const auto turn = turns.Next(last)) {
        const size_t i = last.emplace(turn->Job);
        // The others join at the first archive to rip: those that the catalogue has unchanged
        // are one thread's work, which more threads would only slow, waiting for their turns.
        if (First && startOthers && !jobAt(i).Unchanged && jobAt(i).Error.empty()) {
          startOthers();
          startOthers = nullptr;
        }
        if (turn->AfterAnother) committer.Wait();
        std::unique_ptr<ripper::TDiskOutput> output;
        RunJob(jobAt(i), O, intoFolder, Catalogue, pending, output);
        if (output)
          committer.Hand(i, std::move(output));
        else
          finish(i);
      }
    };
    startOthers = [&] {
      for (int t = 1; t < threads; ++t) pool.emplace_back(worker, false);
    };
    worker(true);
    for (auto& t : pool) t.join();
  }
  if (Progress && count) Err << "\r\x1b[K" << std::flush;
  if (Catalogue) {
    for (const auto& [archive, reason] : Catalogue->Flush()) {
      Err << (archive.empty() ? std::string("voxlet-cli") : ShownText(SystemPath(archive))) << ": " << ShownText(reason)
          << '\n';
      status = 1;
    }
  }

  if (O.Gallery) {
    std::vector<TGalleryGame> games;
    for (const TJob& job : jobs)
      games.push_back({job.Source, job.Path, job.Size, job.Time, &job.Result->Summary, job.Error,
                       job.Result->Copier ? &job.Result->Copier->Sounds() : nullptr});
    std::string gallery;
    if (WriteGalleries(games, O.Mode, CorePath(O.OutDir), O.Scan, gallery, Err, &pending)) status = 1;
    if (!gallery.empty() && !O.Quiet && !O.Json) Out << "Gallery: " << ShownPath(SystemPath(gallery)) << '\n';
  }
  return status;
}

}  // namespace cli
