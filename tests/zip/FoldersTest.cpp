// Adding from the file system: single files, folder walks with masks, and the archive that the
// rip run's calls produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestStreams.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "zip/LumZip.h"
#include "zip/ReadSupport.h"
#include "zip/WriteSupport.h"

using namespace zip;
using namespace testing_support;

namespace {

std::vector<std::string> SortedNames(TLumZip& Zip) {
  std::vector<std::string> names;
  for (int i = 0; i < Zip.Entries().Count(); ++i) names.push_back(Zip.Entries()[i].CentralRecord.FileName);
  std::sort(names.begin(), names.end());
  return names;
}

// T\dir\a.txt, T\dir\c.png, T\dir\sub\b.txt
struct TTree {
  TTempFolder Root;
  TTree() {
    rtl::ForceDirectories(Root.File("dir\\sub"));
    WriteFileBytes(Root.File("dir\\a.txt"), "text a");
    WriteFileBytes(Root.File("dir\\c.png"), "\x89PNG");
    WriteFileBytes(Root.File("dir\\sub\\b.txt"), "text b");
  }
};

// Runs with the current directory set to Folder.
struct TCurrentDir {
  std::filesystem::path Old = std::filesystem::current_path();
  explicit TCurrentDir(const std::string& Folder) { std::filesystem::current_path(NativePath(Folder)); }
  ~TCurrentDir() { std::filesystem::current_path(Old); }
};

}  // namespace

TEST(StripRootFolder, Cases) {
  struct Case {
    const char *Path, *Root, *Result;
  } cases[] = {
      {"C:\\Work\\a\\b.txt", "c:\\work", "a\\b.txt"},
      {"C:\\Work\\a\\b.txt", "c:\\work\\", "a\\b.txt"},
      {"C:\\Work\\a\\b.txt", ".", "C:\\Work\\a\\b.txt"},
      {".\\x\\y.txt", ".", "x\\y.txt"},
      {"C:\\Work\\a.txt", "", "C:\\Work\\a.txt"},
      {"C:\\Other\\a.txt", "C:\\Work", "C:\\Other\\a.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripRootFolder(c.Path, c.Root), c.Result) << c.Path << " / " << c.Root;
}

TEST(AddFile, FromDisk) {
  TTempFolder dir;
  const std::string file = dir.File("song.mid");
  WriteFileBytes(file, "MThd and more");
  TNewArchive a;
  TZipEventLog log({"change", "add"});
  log.Attach(a.Zip);

  EXPECT_EQ(a.Zip.Entries().AddFile(dir.File("missing.mid"), "m.mid"), nullptr);
  EXPECT_TRUE(log.Events.empty());
  EXPECT_EQ(a.Bytes().size(), 22u);

  TLumZipEntriesEntry* e = a.Zip.Entries().AddFile(file, "music\\song.mid");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"change:2", "change:2", "add:music\\song.mid"}));
  rtl::TFileInfo info;
  ASSERT_TRUE(rtl::FindFile(file, info));
  EXPECT_EQ(e->CentralRecord.ExternalFileAttributes, info.Attr);
  EXPECT_EQ(e->CentralRecord.LastModFileTimeDate, rtl::DateTimeToDosDateTime(info.Time));
  EXPECT_EQ(rtl::DateTimeToDosDateTime(e->ModifiedTime), e->CentralRecord.LastModFileTimeDate);
  EXPECT_EQ(ReadBack(a.Bytes()).back(), (std::pair<std::string, std::string>{"music/song.mid", "MThd and more"}));

  // The read-only attribute goes into the archive.
  MakeReadOnly(file);
  e = a.Zip.Entries().AddFile(file, "ro.mid");
  MakeWritable(file);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->CentralRecord.ExternalFileAttributes & rtl::faReadOnly, rtl::faReadOnly);
}

TEST(AddFolder, WalksWithTheMaskOnTheWholePath) {
  TTree t;
  struct Case {
    std::string Mask;
    bool Sub, Folders;
    std::vector<std::string> Names;
  } cases[] = {
      {"*.txt", true, true, {"dir/", "dir/a.txt", "dir/sub/", "dir/sub/b.txt"}},
      {"*dir\\*.txt", true, true, {"dir/", "dir/a.txt", "dir/sub/", "dir/sub/b.txt"}},
      {"*sub\\*", true, true, {"dir/", "dir/sub/", "dir/sub/b.txt"}},
      {"", true, true, {"dir/", "dir/sub/"}},
      {"*", false, true, {"dir/", "dir/a.txt", "dir/c.png", "dir/sub/"}},
      // Without folders stored, a folder's own levels still come from its "." record.
      {"", false, false, {"dir/"}},
      {"", true, false, {"dir/", "dir/sub/"}},
  };
  for (const auto& c : cases) {
    TNewArchive a;
    a.Zip.SetStoreFolders(c.Folders);
    int changes = 0;
    std::vector<std::string> added;
    a.Zip.OnZipChange = [&](TLumZip*, std::int32_t T) { changes += T == 2; };
    a.Zip.OnAddItem = [&](TLumZip*, const std::string& N) { added.push_back(N); };
    EXPECT_TRUE(a.Zip.AddFolder(t.Root.File("dir"), t.Root.Path(), c.Mask, c.Sub));
    EXPECT_EQ(SortedNames(a.Zip), c.Names) << c.Mask;
    EXPECT_EQ(changes, 1) << "one notification for the whole walk";
    for (const auto& n : added) EXPECT_EQ(n.find(t.Root.Path()), std::string::npos) << "root stripped: " << n;
    EXPECT_FALSE(a.Zip.NotifyPaused);
    EXPECT_EQ(LayoutProblems(a.Bytes()), "");
  }
}

TEST(AddFolder, AMissingFolderAddsNothing) {
  TTempFolder dir;
  TNewArchive a;
  int changes = 0;
  a.Zip.OnZipChange = [&](TLumZip*, std::int32_t T) { changes += T == 2; };
  EXPECT_TRUE(a.Zip.AddFolder(dir.File("nothing here"), dir.Path(), "*", true));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(a.Bytes().size(), 22u);
}

TEST(AddFolder, AnInvalidMaskEndsTheWalkAfterTheNotification) {
  TTree t;
  TNewArchive a;
  int changes = 0;
  a.Zip.OnZipChange = [&](TLumZip*, std::int32_t T) { changes += T == 2; };
  a.Zip.NotifyPaused = true;  // not restored: the walk leaves it false
  EXPECT_THROW(a.Zip.AddFolder(t.Root.File("dir"), t.Root.Path(), "[abc", true), rtl::EMaskException);
  EXPECT_FALSE(a.Zip.NotifyPaused);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(LayoutProblems(a.Bytes()), "");
}

// What the rip run does for every piece: the folder walk with "." and an empty mask, then the
// piece itself from a memory stream.
TEST(RipRun, TheArchiveLayoutIsExact) {
  TTempFolder empty;
  TCurrentDir cwd(empty.Path());  // no folder of the pieces' paths here
  TNewArchive a;
  int changes = 0;
  a.Zip.OnZipChange = [&](TLumZip*, std::int32_t T) { changes += T == 2; };
  struct Piece {
    std::string Folder, File, Data;
  } pieces[] = {
      {"Acme - Run - 1.0\\Midi's\\", "Acme - Run - 1.0 - File 01.mid", "MThd\x00\x00\x00\x06 music"},
      {"Acme - Run - 1.0\\Midi's\\", "Acme - Run - 1.0 - File 02.mid", ""},
      {"Acme - Run - 1.0\\Png's\\", "Acme - Run - 1.0 - File 01.png", "\x89PNG\r\n\x1a\n" + std::string(2000, 'p')},
  };
  for (const auto& p : pieces) {
    a.Zip.AddFolder(p.Folder, ".", "", true);
    rtl::TMemoryStream piece;
    Fill(piece, p.Data);
    a.Zip.AddStream(p.Folder + p.File, piece);
  }
  EXPECT_EQ(changes, 3 + 3 + 3);  // one per walk, per folder entry and per piece
  const std::string b = a.Bytes();
  EXPECT_EQ(LayoutProblems(b), "");
  EXPECT_EQ(PlainRecordProblems(b), "");
  struct Expected {
    std::string Name;
    std::uint32_t Attributes;
    std::uint16_t Method;
  } expected[] = {
      {"Acme - Run - 1.0/", 16, 0},
      {"Acme - Run - 1.0/Midi's/", 16, 0},
      {"Acme - Run - 1.0/Midi's/Acme - Run - 1.0 - File 01.mid", 32, 8},
      {"Acme - Run - 1.0/Midi's/Acme - Run - 1.0 - File 02.mid", 32, 0},
      {"Acme - Run - 1.0/Png's/", 16, 0},
      {"Acme - Run - 1.0/Png's/Acme - Run - 1.0 - File 01.png", 32, 8},
  };
  ASSERT_EQ(a.Zip.Entries().Count(), 6);
  for (int i = 0; i < 6; ++i) {
    const TCentralDirectoryFile& c = a.Zip.Entries()[i].CentralRecord;
    EXPECT_EQ(c.FileName, expected[i].Name);
    EXPECT_EQ(c.ExternalFileAttributes, expected[i].Attributes) << c.FileName;
    EXPECT_EQ(c.CompressionMethod, expected[i].Method) << c.FileName;
  }
  EXPECT_EQ(ReadBack(b).at(5).second, pieces[2].Data);
}

TEST(RipRun, AFolderOfThePiecesPathUnderTheCurrentDirectory) {
  TTempFolder here;
  rtl::ForceDirectories(here.File("Base\\Png's\\one\\two\\three"));
  WriteFileBytes(here.File("Base\\Png's\\x.png"), "not taken: the mask is empty");
  TCurrentDir cwd(here.Path());
  TNewArchive a;
  a.Zip.AddFolder("Base\\Png's\\", ".", "", true);
  // The doubled backslash cuts two more levels off every path of the walk.
  EXPECT_EQ(SortedNames(a.Zip), (std::vector<std::string>{"three/"}));
  EXPECT_EQ(LayoutProblems(a.Bytes()), "");
}
