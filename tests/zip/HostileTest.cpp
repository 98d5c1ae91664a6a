// Archives come from anywhere: whatever they hold, opening, listing and extracting either
// works or raises one of the program's errors. Nothing may crash, hang or read out of bounds
// (the sanitizer build checks the last part).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestStreams.h"
#include "ZipBuilder.h"
#include "rtl/Exceptions.h"
#include "zip/LumZip.h"
#include "zip/ReadSupport.h"

using namespace zip;
using namespace testing_support;

namespace {

std::string Sample() {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = "Manifest-Version: 1.0\r\nMIDlet-Name: X\r\n"});
  a.Entries.push_back({.Name = "a.png", .Data = std::string(700, 'p'), .Method = 0});
  a.Entries.push_back({.Name = "b.mid", .Data = std::string(900, 'm'), .Method = 12});
  a.Entries.push_back({.Name = "c.bin", .Data = std::string(400, 'c'), .Method = 8, .DataDescriptor = true});
  a.Comment = "a comment";
  return BuildZip(a);
}

void PutU32At(std::string& S, size_t At, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) S[At + i] = static_cast<char>(V >> (8 * i));
}
void PutU16At(std::string& S, size_t At, std::uint16_t V) {
  S[At] = static_cast<char>(V);
  S[At + 1] = static_cast<char>(V >> 8);
}

}  // namespace

TEST(Hostile, EveryTruncationOfAnArchive) {
  const std::string full = Sample();
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    rtl::TMemoryStream s;
    Fill(s, full.substr(0, cut));
    EXPECT_NO_THROW(OpenAndExtractAll(s)) << "cut at " << cut;
  }
  rtl::TMemoryStream s;
  Fill(s, full);
  EXPECT_EQ(OpenAndExtractAll(s), 4);
}

TEST(Hostile, RecordsThatPointPastTheEnd) {
  const std::string full = Sample();
  const size_t end = full.size() - 22 - 9;  // end record, before the comment
  const size_t cd = static_cast<size_t>(static_cast<std::uint8_t>(full[end + 16])) |
                    static_cast<size_t>(static_cast<std::uint8_t>(full[end + 17])) << 8;
  struct Case {
    const char* What;
    void (*Spoil)(std::string&, size_t End, size_t Cd);
  } cases[] = {
      {"directory offset past the end", [](std::string& s, size_t e, size_t) { PutU32At(s, e + 16, 0xFFFFFFF0); }},
      {"entry count far too high", [](std::string& s, size_t e, size_t) { PutU16At(s, e + 8, 0xFFFF); }},
      {"local header offset past the end", [](std::string& s, size_t, size_t c) { PutU32At(s, c + 42, 0x7FFFFFFF); }},
      {"compressed size of 4 GiB", [](std::string& s, size_t, size_t c) { PutU32At(s, c + 20, 0xFFFFFFFF); }},
      {"uncompressed size of 4 GiB", [](std::string& s, size_t, size_t c) { PutU32At(s, c + 24, 0xFFFFFFFF); }},
      {"name running past the end", [](std::string& s, size_t, size_t c) { PutU16At(s, c + 28, 0xFFFF); }},
      {"local name length past the end", [](std::string& s, size_t, size_t) { PutU16At(s, 26, 0xFFFF); }},
      {"local compressed size past the end", [](std::string& s, size_t, size_t) { PutU32At(s, 18, 0xFFFFFFF0); }},
      {"no end record: the scan meets a size past the end",
       [](std::string& s, size_t e, size_t) { PutU32At(s, e, 0); PutU32At(s, 18, 0xFFFFFFF0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string bytes = full;
    c.Spoil(bytes, end, cd);
    rtl::TMemoryStream s;
    Fill(s, bytes);
    try {
      OpenAndExtractAll(s);
    } catch (const rtl::Exception& e) {
      // Out of memory for a claimed size is an acceptable answer; anything else from Open is not.
      EXPECT_TRUE(dynamic_cast<const rtl::EOutOfMemory*>(&e)) << e.Message();
    }
  }
}

// Another ZIP project's collection of odd and broken archives.
TEST(Hostile, PeerArchives) {
  const std::string source = EnvFolder("VOXLET_SOURCE_DIR");
  const std::string folder = source.empty() ? source : source + "/../shared/peer-zips/libzip";
  if (folder.empty() || !std::filesystem::exists(folder)) GTEST_SKIP() << "peer archives not available";
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().string();
    if (item.path().extension() != ".zip") continue;
    ++files;
    SCOPED_TRACE(name);
    rtl::TMemoryStream s;
    s.LoadFromFile(WindowsPath(name));
    try {
      OpenAndExtractAll(s);
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(dynamic_cast<const rtl::EOutOfMemory*>(&e)) << e.Message();
    }
  }
  EXPECT_GT(files, 100);
}
