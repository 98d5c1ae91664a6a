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

// A second name of a file: a change through one shows through the other, and a name that is
// taken stays what it was.
TEST(FileSystem, HardLinks) {
  testing_support::TTempFolder dir;
  const std::string first = dir.File("first.png"), second = dir.File("second.png"), taken = dir.File("taken.png");
  testing_support::WriteFileBytes(first, "PNG1");
  testing_support::WriteFileBytes(taken, "other");
  ASSERT_TRUE(MakeHardLink(first, second));
  EXPECT_FALSE(MakeHardLink(first, taken));
  EXPECT_FALSE(MakeHardLink(dir.File("missing.png"), dir.File("none.png")));
  {
    TFileStream f(second, fmOpenReadWrite);
    f.WriteBuffer("png2", 4);
  }
  EXPECT_EQ(testing_support::ReadFileBytes(first), "png2");
  EXPECT_EQ(testing_support::ReadFileBytes(taken), "other");
  EXPECT_FALSE(FileExists(dir.File("none.png")));
}

#ifdef _WIN32
// One file, one spelling: a path in another letter case comes back as the folder holds the name.
TEST(FileSystem, StoredSpelling) {
  testing_support::TTempFolder dir;
  const std::string folder = StoredSpelling(dir.Path());
  ForceDirectories(folder + "\\Games");
  testing_support::WriteFileBytes(folder + "\\Games\\Space Run.jar", "PK");
  EXPECT_EQ(StoredSpelling(folder + "\\games\\space run.JAR"), folder + "\\Games\\Space Run.jar");
  EXPECT_EQ(StoredSpelling(folder + "\\GAMES\\"), folder + "\\Games\\");
  std::string drive = folder;
  drive[0] = static_cast<char>(drive[0] | 0x20);
  EXPECT_EQ(StoredSpelling(drive + "\\Games"), folder + "\\Games");
  EXPECT_EQ(StoredSpelling(folder + "\\games\\none.jar"), folder + "\\games\\none.jar");  // nothing there
}
#endif
