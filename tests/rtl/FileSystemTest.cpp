#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestStreams.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"

using namespace rtl;

TEST(Paths, PartsOfAPath) {
  struct Case {
    std::string Path, Folder, Name;
  } cases[] = {
      {"C:\\Games\\space.jar", "C:\\Games\\", "space.jar"},
      {"space.jar", "", "space.jar"},
      {"C:space.jar", "C:", "space.jar"},
      {"C:\\Games\\", "C:\\Games\\", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Path), c.Folder) << c.Path;
    EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
  }
  EXPECT_EQ(IncludeTrailingBackslash("C:\\Temp"), "C:\\Temp\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\Temp\\"), "C:\\Temp\\");
  EXPECT_EQ(IncludeTrailingBackslash(""), "\\");
  EXPECT_EQ(Trim("  \t Acme \r\n"), "Acme");
  EXPECT_EQ(Trim(" "), "");
}

TEST(Paths, ExpandFileNameResolvesAgainstTheCurrentDirectory) {
  const std::string cwd = IncludeTrailingBackslash(GetCurrentDir());
  EXPECT_EQ(ExpandFileName("space.jar"), cwd + "space.jar");
  EXPECT_EQ(ExpandFileName(".\\games\\..\\space.jar"), cwd + "space.jar");
  EXPECT_EQ(ExpandFileName("C:\\Games\\x\\..\\space.jar"), "C:\\Games\\space.jar");
  EXPECT_EQ(ExpandFileName("C:\\Games\\.\\"), "C:\\Games\\");
  EXPECT_EQ(ExpandFileName("\\\\server\\share\\a\\..\\b.jar"), "\\\\server\\share\\b.jar");
  EXPECT_EQ(ExtractFilePath(ExpandFileName("C:\\..\\..\\x.jar")), "C:\\");
}

TEST(FileSystem, FoldersWithAllTheirParents) {
  testing_support::TTempFolder dir;
  const std::string deep = dir.File("a\\b\\c d\\Midi's\\");
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));  // already there
  EXPECT_FALSE(FileExists(deep));       // a folder is no file

  const std::string file = deep + "x.mid";
  EXPECT_FALSE(FileExists(file));
  testing_support::WriteFileBytes(file, "MThd");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(ForceDirectories(file + "\\below"));  // a file stands in the way
  TFileInfo info;
  ASSERT_TRUE(FindFile(file, info));
  EXPECT_EQ(info.Name, "x.mid");
  EXPECT_EQ(info.Size, 4);
  EXPECT_EQ(info.Attr & faDirectory, 0u);
  EXPECT_GT(info.Time, 40000);
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(DeleteFile(file));
}
