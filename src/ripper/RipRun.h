#pragma once
// One rip run: the game's descriptor, the naming strings confirmed by the user, every entry of the
// source archive scanned for the chosen kinds, and every piece written to the chosen output.
// The run touches no window; it asks its front end for the two things only a user can answer.
#include <array>
#include <string>
#include <vector>

#include "ripper/MediaKinds.h"
#include "ripper/Naming.h"

namespace zip { class TLumZip; }

namespace ripper {

struct TRipRequest {
  std::string SourcePath;    // the archive to rip
  TMediaKinds Kinds;         // what to look for
  TOutputMode Mode = TOutputMode::omSourceFolder;
  std::string OutputFolder;  // the folder of omThisFolder
};

class TRipFrontEnd {
public:
  virtual ~TRipFrontEnd() = default;
  // Shows the cleaned naming strings for confirmation; false cancels the run.
  virtual bool ConfirmNames(std::string& Vendor, std::string& Name, std::string& Version) = 0;
  // Asks where to save the new archive, starting from the base name; false cancels the run.
  virtual bool ChooseZipFile(const std::string& BaseName, std::string& FileName) = 0;
};

// What a run did, for front ends that report it.
struct TRipSummary {
  bool Cancelled = false;
  std::string BaseName;
  std::array<int, MediaKindCount> Pieces{};  // per kind
  std::vector<std::string> Written;          // files, or the entries of the new archive
  std::string Archive;                       // the archive saved in omZipFile
};

class TPieceOutput;

// Errors leave the run as exceptions; what was written until then stays.
void RipRun(const TRipRequest& Request, zip::TLumZip& Engine, TRipFrontEnd& FrontEnd, TRipSummary* Summary = nullptr);

// The scan of an open archive: every entry in directory order, every kind of the set in kind
// order, every piece handed to Output. Returns the pieces per kind.
std::array<int, MediaKindCount> RipEntries(zip::TLumZip& Engine, TMediaKinds Kinds, TPieceOutput& Output);

}  // namespace ripper
