#pragma once
// Support for the writing tests: a fresh archive in memory, reading an archive back with a
// second component, and a strict walk over the layout that this component writes.
#include <map>
#include <string>
#include <vector>

#include "rtl/Streams.h"
#include "zip/LumZip.h"

namespace testing_support {

// An empty archive made by CreateZip in a memory stream, open in Zip.
struct TNewArchive {
  rtl::TMemoryStream Stream;
  zip::TLumZip Zip;
  TNewArchive();
  zip::TLumZipEntriesEntry& Add(const std::string& Name, const std::string& Data);
  std::string Bytes();
};

// Every entry's name and extracted bytes, as a second component reads them from Bytes.
std::vector<std::pair<std::string, std::string>> ReadBack(const std::string& Bytes);

// The layout of a compact archive: local records back to back from offset 0 in directory order,
// the central directory right behind them, the end record and its comment ending the stream,
// every central record pointing at its own local record with equal fields. Returns the problems.
std::string LayoutProblems(const std::string& Bytes);

// The records as written: no extra fields, no comments, flag 0, version 20.
std::string PlainRecordProblems(const std::string& Bytes);

}  // namespace testing_support
