#pragma once
// Support for the tests that open archives: an archive's bytes open in a component, everything
// extracted from it, and the component's notifications in order.
#include <set>
#include <string>
#include <vector>

#include "rtl/Streams.h"
#include "zip/LumZip.h"

namespace testing_support {

// Bytes in a memory stream, open in Zip.
struct TOpenedArchive {
  rtl::TMemoryStream Stream;
  zip::TLumZip Zip;
  explicit TOpenedArchive(const std::string& Bytes);
};

// Opens, lists and extracts everything; returns the number of entries that extracted.
int OpenAndExtractAll(rtl::TStream& Archive);
int ExtractAll(const std::string& Bytes);

// Records the notifications of the kinds asked for (all when none are) in order: "change:T",
// "open:i/N", "rebuild:c/t", "size:c/t" (the work image's) and "add:Name".
struct TZipEventLog {
  explicit TZipEventLog(std::set<std::string> Kinds = {}) : Kinds(std::move(Kinds)) {}
  void Attach(zip::TLumZip& Zip);

  std::set<std::string> Kinds;
  std::vector<std::string> Events;

private:
  void Note(const std::string& Kind, const std::string& What);
};

}  // namespace testing_support
