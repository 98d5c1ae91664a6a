#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ripper/MediaKinds.h"
#include "ripper/Naming.h"

namespace cli {

struct TNameOverrides {
  std::optional<std::string> Vendor, Name, Version;
};

struct TRipOptions {
  std::vector<std::string> Inputs;
  ripper::TKindSet Kinds;
  ripper::TScanMode Scan = ripper::TScanMode::smSignature;
  ripper::TOutputMode Mode = ripper::TOutputMode::omThisFolder;
  std::string OutDir = ".";
  std::string ZipPath;
  bool Overwrite = false;
  TNameOverrides Names;
  int Jobs = 1;
  bool Quiet = false;
  bool Json = false;
  bool Gallery = false;  // a page of what was ripped, per game
};

// A path as the operating system gives it, in the core's form (backslashes), and back.
std::string CorePath(const std::string& Path);
std::string SystemPath(const std::string& Path);
// The descriptor's cleaned values with the overrides applied: what the dialog would end with.
std::string PlannedBaseName(const std::string& Source, const TNameOverrides& Names);

}  // namespace cli
