#pragma once
// One rip run: the game's descriptor, the naming strings confirmed by the user, every entry of the
// source archive scanned for the chosen kinds, and every piece written to the chosen output.
// The run touches no window; it asks its front end for the two things only a user can answer.
#include <string>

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

// Errors leave the run as exceptions; what was written until then stays.
void RipRun(const TRipRequest& Request, zip::TLumZip& Engine, TRipFrontEnd& FrontEnd);

}  // namespace ripper
