#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestFiles.h"
#include "TestStreams.h"
#include "rtl/FileSearch.h"
#include "rtl/FileSystem.h"
#include "rtl/Streams.h"

using namespace rtl;

namespace {

std::map<std::string, TFileInfo> SearchAll(const std::string& Pattern, std::uint32_t Attr) {
  std::map<std::string, TFileInfo> found;
  TFileSearch search;
  for (bool more = search.FindFirst(Pattern, Attr); more; more = search.FindNext())
    found[search.Current().Name] = search.Current();
  return found;
}

}  // namespace

TEST(FileSearch, RecordsOfAFolderWithTheirAttributes) {
  testing_support::TTempFolder dir;
  testing_support::WriteFileBytes(dir.File("a.txt"), "12345");
  testing_support::WriteFileBytes(dir.File("B.PNG"), "");
  ASSERT_TRUE(ForceDirectories(dir.File("sub")));

  const auto all = SearchAll(dir.Path() + "\\*.*", faAnyFile);
  ASSERT_EQ(all.size(), 5u) << "., .., a.txt, B.PNG, sub";
  EXPECT_TRUE(all.at(".").Attr & faDirectory);
  EXPECT_TRUE(all.at("..").Attr & faDirectory);
  EXPECT_TRUE(all.at("sub").Attr & faDirectory);
  EXPECT_EQ(all.at("a.txt").Attr & faDirectory, 0u);
  EXPECT_EQ(all.at("a.txt").Size, 5);
  EXPECT_GT(all.at("a.txt").Time, 40000);

  // Folders only when asked for; the name part of the pattern ignores case.
  const auto files = SearchAll(dir.Path() + "\\*.*", 0);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(SearchAll(dir.Path() + "\\*.png", faAnyFile).count("B.PNG"), 1u);
  EXPECT_EQ(SearchAll(dir.Path() + "\\?.txt", faAnyFile).size(), 1u);
  EXPECT_TRUE(SearchAll(dir.Path() + "\\missing\\*.*", faAnyFile).empty());
}

TEST(FileSearch, ReadOnlyFilesAreMarked) {
  testing_support::TTempFolder dir;
  const std::string file = dir.File("locked.bin");
  testing_support::WriteFileBytes(file, "x");
  testing_support::MakeReadOnly(file);
  const auto all = SearchAll(dir.Path() + "\\*.*", faAnyFile);
  EXPECT_TRUE(all.at("locked.bin").Attr & faReadOnly);
  testing_support::MakeWritable(file);
}

TEST(FileSearch, CloseThenSearchAgain) {
  testing_support::TTempFolder dir;
  testing_support::WriteFileBytes(dir.File("one"), "");
  TFileSearch search;
  ASSERT_TRUE(search.FindFirst(dir.File("one"), faAnyFile));
  EXPECT_EQ(search.Current().Name, "one");
  EXPECT_FALSE(search.FindNext());
  search.FindClose();
  EXPECT_FALSE(search.FindNext());
  EXPECT_TRUE(search.FindFirst(dir.File("one"), faAnyFile));
}

TEST(TempFiles, UniqueEmptyFilesInTheTempFolder) {
  const std::string folder = GetTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  const std::string a = CreateTempFile(folder, "");
  const std::string b = CreateTempFile(folder, "");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(FileExists(a));
  TFileInfo info;
  ASSERT_TRUE(FindFile(a, info));
  EXPECT_EQ(info.Size, 0);
  EXPECT_TRUE(DeleteFile(a));
  EXPECT_TRUE(DeleteFile(b));
  EXPECT_TRUE(CreateTempFile(folder + "no such folder\\", "").empty());
}
