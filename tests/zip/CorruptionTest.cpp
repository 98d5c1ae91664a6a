// Damage inside the directory and records that contradict each other: every case opens, lists
// and extracts as far as it can, or raises one of the program's errors; none crashes or hangs.
#include <gtest/gtest.h>

#include <string>

#include "TestStreams.h"
#include "ZipBuilder.h"
#include "rtl/Exceptions.h"
#include "zip/LumZip.h"
#include "zip/ReadSupport.h"

using namespace zip;
using namespace testing_support;

namespace {

std::string ThreeEntries() {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "a.txt", .Data = std::string(3000, 'a'), .Method = 8});
  a.Entries.push_back({.Name = "b.bin", .Data = std::string(2000, 'b'), .Method = 12});
  a.Entries.push_back({.Name = "c.raw", .Data = std::string(1000, 'c'), .Method = 0});
  a.Comment = "comment";
  return BuildZip(a);
}

}  // namespace

TEST(Corruption, EverySingleByteOfTheDirectoryFlipped) {
  const std::string good = ThreeEntries();
  const size_t directory = good.size() - 22 - 7 - 3 * 46 - 15;  // three records and their names
  for (size_t at = directory; at < good.size(); ++at) {
    for (unsigned char flip : {0xFFu, 0x80u, 0x01u}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ flip);
      EXPECT_NO_THROW(ExtractAll(bytes)) << "byte " << at << " ^ " << flip;
    }
  }
}

TEST(Corruption, ContradictoryRecords) {
  struct Case {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"an entry count of 65535 over a directory of one record", [] {
         TFixtureArchive a;
         a.Entries.push_back({.Name = "x", .Data = "x"});
         std::string s = BuildZip(a);
         s[s.size() - 22 + 8] = s[s.size() - 22 + 9] = '\xFF';
         s[s.size() - 22 + 10] = s[s.size() - 22 + 11] = '\xFF';
         return s;
       }()},
      {"two directory records pointing at one local record", [] {
         TFixtureArchive a;
         a.Entries.push_back({.Name = "same", .Data = std::string(500, 's')});
         a.Entries.push_back({.Name = "other", .Data = std::string(500, 'o')});
         std::string s = BuildZip(a);
         const size_t second = s.rfind("other") - 46;  // its central record
         for (int i = 0; i < 4; ++i) s[second + 42 + i] = 0;
         return s;
       }()},
      {"a deflate stream without a final block", [] {
         // Stored blocks, none marked final: the data end before the stream does.
         std::string raw;
         for (int i = 0; i < 10; ++i) raw += std::string("\x00\x04\x00\xFB\xFF", 5) + "data";
         TFixtureArchive a;
         a.Entries.push_back({.Name = "endless", .Data = std::string(10000, 'e'), .Method = 8,
                              .CompressedOverride = static_cast<std::int64_t>(raw.size())});
         std::string s = BuildZip(a);
         s.replace(30 + 7, raw.size(), raw);
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_NO_THROW(ExtractAll(c.Bytes));
  }
}
