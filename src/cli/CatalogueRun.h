#pragma once
// A rip's catalogue: which archives need no rip, the pieces stored once, and every archive's
// records. The workers of a run share one; each call is safe from any of them.
#include <iosfwd>
#include <memory>
#include <mutex>

#include "cli/Batch.h"
#include "cli/Inspect.h"

namespace catalogue {
class TCatalogue;
class TWriter;
struct TArchiveRow;
struct TCopyRow;
}  // namespace catalogue

namespace cli {

// Of each piece of a rip, the playable copy made of it, if any.
using TMadeCopies = std::vector<std::optional<catalogue::TCopyRow>>;

class TRunCatalogue : public TBatchCatalogue {
public:
  // Opens (or makes) the catalogue of Options.Catalogue for a rip of these options.
  explicit TRunCatalogue(const TRipOptions& Options);
  ~TRunCatalogue() override;

  // The summary of the archive's last rip, when it is catalogued with the same content and
  // options (by its size and time, else by its SHA-256, found also where it was moved from).
  std::optional<ripper::TRipSummary> Unchanged(const std::string& Archive, const rtl::TFileInfo& File,
                                               bool Records) override;
  // Stores the pieces whose bytes another archive's rip holds once (with --dedupe), pointing
  // the summary at them, and records the archive's rip in one transaction. Shared gets the
  // pieces that now share another's bytes. Without --dedupe, the records are made (the archive
  // hashed) and written on the writer's thread, and Flush tells what could not be.
  void Record(const std::string& Archive, ripper::TRipSummary& Summary, const TPlayableCopier* Copier,
              std::vector<std::string>& Shared) override;
  std::vector<std::pair<std::string, std::string>> Flush() override;

private:
  // The records of the archive's rip, with the copies made of its pieces; from any thread.
  catalogue::TArchiveRow RowOf(const std::string& Archive, const ripper::TRipSummary& Summary,
                               const TMadeCopies& Copies) const;

  std::unique_ptr<catalogue::TCatalogue> FCatalogue;
  std::string FOptions, FOutputFolder;
  ripper::TScanMode FScan;
  ripper::TOutputMode FMode;
  bool FForce = false, FDedupe = false;
  // Whether the catalogue held archives ripped with these options when the run began: only those
  // can be found unchanged.
  bool FCatalogued = false;
  std::mutex FLock;  // guards FCatalogue: one writer
  // Which archives need no rip is asked as their turns come: those lookups wait for no writing.
  std::unique_ptr<catalogue::TCatalogue> FLookups;
  std::mutex FLookupLock;
  // A piece shared with --dedupe asks the records of every archive before it: a run that shares
  // writes them at once, on the thread that names the finished rips.
  std::unique_ptr<catalogue::TWriter> FWriter;  // last: it writes to everything above
};

// The first copies that an existing catalogue holds, for list.
class TCatalogueCopies : public TFirstCopies {
public:
  explicit TCatalogueCopies(const std::string& File);
  ~TCatalogueCopies() override;
  std::string FirstCopy(const std::string& Sha256, const std::string& Archive) override;

private:
  std::unique_ptr<catalogue::TCatalogue> FCatalogue;
};

// A summary as a rip of the catalogued archive gave it, its paths in the core's form.
ripper::TRipSummary CataloguedSummary(const catalogue::TArchiveRow& Archive);

// gallery: the pages of every catalogued archive and the page of the whole collection, where
// their rips put them, with the players of rip --gallery (SoundFont, when given, plays the MIDI
// whose copies are missing). 1 when a page could not be written.
int CatalogueGallery(const std::string& File, const std::string& SoundFont, std::ostream& Out, std::ostream& Err);

}  // namespace cli
