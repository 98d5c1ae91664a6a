#include "cli/Options.h"

#include <algorithm>

#include "rtl/Console.h"
#include "rtl/Paths.h"
#include "ripper/GameDescriptor.h"
#include "zip/LumZip.h"

namespace cli {

std::string CorePath(const std::string& Path) {
  std::string p = Path;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

std::string SystemPath(const std::string& Path) { return rtl::SystemPath(Path); }

std::string PlannedBaseName(const std::string& Source, const TNameOverrides& Names) {
  zip::TLumZip engine;
  std::string name, vendor, version;
  ripper::ReadGameDescriptor(engine, Source, name, vendor, version);
  vendor = Names.Vendor.value_or(rtl::Trim(ripper::CleanNamePart(vendor)));
  name = Names.Name.value_or(rtl::Trim(ripper::CleanNamePart(name)));
  version = Names.Version.value_or(rtl::Trim(ripper::CleanNamePart(version)));
  return ripper::BaseName(vendor, name, version);
}

}  // namespace cli
