#include "cli/Options.h"

#include <algorithm>

#include "cli/Unicode.h"
#include "rtl/Console.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"
#include "zip/LumZip.h"

namespace cli {

std::string CorePath(const std::string& Path) {
  std::string p = Path;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

std::string SystemPath(const std::string& Path) { return rtl::SystemPath(Path); }

TGameNames ToolNames(const std::string& Vendor, const std::string& Name, const std::string& Version,
                     const TNameOverrides& Overrides, const std::string& Nameless) {
  // The user's own values are read by the rule of the manifest's.
  const auto pick = [](const std::optional<std::string>& Given, const std::string& Value) {
    return NameText(Given.value_or(Value));
  };
  return {pick(Overrides.Vendor, Vendor), pick(Overrides.Name, Name), pick(Overrides.Version, Version), Nameless};
}

std::string NamelessBase(const std::string& Source, ripper::TScanMode Scan) {
  if (Scan == ripper::TScanMode::smSignature) return {};
  const std::string file = rtl::ExtractFileName(CorePath(Source));
  return file.substr(0, file.rfind('.'));
}

namespace {

std::string Shown(char C) {
  const auto c = static_cast<unsigned char>(C);
  if (c < 0x20 || c == 0x7F) return rtl::Format("the control character 0x%.2X", c);
  return std::string(c == ' ' ? "a space" : "'" + std::string(1, C) + "'");
}

}  // namespace

std::string RefusedNames(const TGameNames& Names, TNamesOnDisk Where) {
  if (Where == TNamesOnDisk::ndNone) return {};
  const struct {
    const char* What;
    const std::string& Value;
    const char* Option;
  } parts[] = {{"vendor", Names.Vendor, "--vendor"}, {"name", Names.Name, "--name"}, {"version", Names.Version, "--version"}};
  for (const auto& part : parts) {
    const auto refusal = rtl::RefusedInName(part.Value);
    if (refusal && !refusal->AtEnd)
      return "the " + std::string(part.What) + " '" + part.Value + "' holds " + Shown(part.Value[refusal->Position]) +
             ", which a file name may not hold here; choose another with " + part.Option;
  }
  if (Where != TNamesOnDisk::ndFolder) return {};
  // The version ends the folder's name, or its separator does when the version is empty.
  const std::string base = Names.Base();
  const auto refusal = rtl::RefusedInName(base);
  if (!refusal) return {};
  return "the folder name '" + base + "' ends in " + Shown(base[refusal->Position]) +
         ", which a folder name may not end in here; choose " + (Names.Version.empty() ? "a" : "another") +
         " version with --version";
}

std::string PlannedBaseName(const std::string& Source, const TNameOverrides& Names, const std::string& Nameless) {
  TSourceZip engine;
  engine.Entries().SetScanBrokenDirectory(true);  // as the rip reads it
  const ripper::TNamingStrings offered = ripper::OfferedNames(engine, Source, DefaultLimits.ManifestSize);
  return ToolNames(offered.Vendor, offered.Name, offered.Version, Names, Nameless).Base();
}

ripper::TOutputMode OutputMode(bool Beside, bool Zip) {
  return Zip ? ripper::TOutputMode::omZipFile : Beside ? ripper::TOutputMode::omSourceFolder
                                                       : ripper::TOutputMode::omThisFolder;
}

}  // namespace cli
