// Archives made at test time by real archivers open, list and extract exactly as unzip -p says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestStreams.h"
#include "zip/LumZip.h"

using namespace zip;
using namespace testing_support;

namespace {

// Made by tests/interop/make_archives.py before the tests run, beside the test executables.
const char* const InteropFolder = "interop";

std::vector<std::string> ReadNames(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return names;
}

}  // namespace

TEST(Interop, ArchivesOfRealArchiversExtractAsUnzipDoes) {
  if (!std::filesystem::exists(InteropFolder)) GTEST_SKIP() << "no interop archives were made";
  int archives = 0;
  for (const auto& item : std::filesystem::directory_iterator(InteropFolder)) {
    if (item.path().extension() != ".zip") continue;
    ++archives;
    const std::string archive = item.path().string();
    SCOPED_TRACE(archive);
    std::filesystem::path expected = item.path();
    expected.replace_extension(".expected");
    const std::vector<std::string> names = ReadNames(expected / "names");

    TLumZip zip;
    zip.Open(WindowsPath(archive));
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_FALSE(zip.BadEntriesFound());
    size_t file = 0;
    for (int i = 0; i < zip.Entries().Count(); ++i) {
      TLumZipEntriesEntry& entry = zip.Entries()[i];
      const std::string& name = entry.CentralRecord.FileName;
      if (!name.empty() && name.back() == '/') continue;
      ASSERT_LT(file, names.size());
      EXPECT_EQ(name, names[file]);
      rtl::TMemoryStream out;
      entry.ExtractToStream(out);
      EXPECT_TRUE(Contents(out) == ReadFileBytes(WindowsPath((expected / std::to_string(file)).string())))
          << name << ": " << out.Size() << " bytes";
      EXPECT_EQ(zip.FileNames().IndexOf(TLumZip::ToListName(name)), zip.Entries().IndexOf(name));
      ++file;
    }
    EXPECT_EQ(file, names.size());
  }
  EXPECT_GE(archives, 8);
}
