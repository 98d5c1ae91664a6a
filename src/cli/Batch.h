#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Options.h"
#include "ripper/RipRun.h"
#include "rtl/FileSystem.h"

namespace cli {

class TPlayableCopier;

// What a run keeps of the archives it ripped, asked from every worker.
class TBatchCatalogue {
public:
  virtual ~TBatchCatalogue() = default;
  // The archive's last rip, when it needs no new one; its pieces' records only when asked for,
  // its counts always. File is the archive as found (none: empty).
  virtual std::optional<ripper::TRipSummary> Unchanged(const std::string& Archive, const rtl::TFileInfo& File,
                                                       bool Records) = 0;
  // Keeps the rip of the archive, with the playable copies that Copier made, when one did;
  // Shared gets the pieces it stored once with another's.
  virtual void Record(const std::string& Archive, ripper::TRipSummary& Summary, const TPlayableCopier* Copier,
                      std::vector<std::string>& Shared) = 0;
  // Returns once every rip kept is in the catalogue, with the errors since the last call: each
  // with the archive as Record was given it, or with none for a commit's (which loses several).
  virtual std::vector<std::pair<std::string, std::string>> Flush() = 0;
};

// rip: every archive ripped, in parallel where their outputs cannot meet, skipping those that
// the catalogue, when given, has unchanged. 0 when all were ripped, 1 when one or more failed.
int RipBatch(const TRipOptions& Options, std::ostream& Out, std::ostream& Err, bool Progress,
             TBatchCatalogue* Catalogue = nullptr);

}  // namespace cli
