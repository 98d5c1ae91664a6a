// Rebuilding, removing entries, the work image, the comment, and adding in RebuildAll mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "zip/LumZip.h"
#include "zip/ReadSupport.h"
#include "zip/WriteSupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace zip;
using namespace testing_support;

namespace {

using TContents = std::vector<std::pair<std::string, std::string>>;

TFixtureArchive ThreeEntries() {
  TFixtureArchive f;
  f.Entries.push_back({.Name = "a.txt", .Data = std::string(500, 'a')});
  f.Entries.push_back({.Name = "b.png", .Data = "\x89PNG b", .Method = 0});
  f.Entries.push_back({.Name = "c.mid", .Data = std::string(300, 'c')});
  return f;
}

const TContents ThreeContents = {{"a.txt", std::string(500, 'a')}, {"b.png", "\x89PNG b"}, {"c.mid", std::string(300, 'c')}};

// Points the system's temporary folder at Folder for as long as the object lives.
class TTempFolderOverride {
public:
  explicit TTempFolderOverride(const std::string& Folder) { Set(Folder); }
  ~TTempFolderOverride() { Set(FOld); }

private:
  void Set(const std::string& Folder) {
#ifdef _WIN32
    SetEnvironmentVariableA("TMP", Folder.empty() ? nullptr : Folder.c_str());
#else
    const std::string p = NativePath(Folder);
    if (p.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", p.c_str(), 1);
#endif
  }
#ifdef _WIN32
  std::string FOld = [] {
    char b[1024];
    const DWORD n = GetEnvironmentVariableA("TMP", b, sizeof b);
    return n && n < sizeof b ? std::string(b, n) : std::string();
  }();
#else
  std::string FOld = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
#endif
};

size_t FilesIn(const std::string& Folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(NativePath(Folder))) ++n;
  return n;
}

}  // namespace

TEST(Rebuild, StagesAndTheirNotifications) {
  rtl::TMemoryStream s;
  TFixtureArchive f = ThreeEntries();
  f.Prefix = "a stub in front of the first record";
  f.Comment = "kept";
  Fill(s, BuildZip(f));
  TLumZip zip;
  zip.Open(s);
  TZipEventLog log({"change", "rebuild", "size"});
  log.Attach(zip);
  rtl::TMemoryStream image;
  zip.RebuildArchive(image);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"rebuild:0/2", "rebuild:1/2", "rebuild:2/2", "rebuild:0/2",
                                                  "rebuild:1/2", "rebuild:2/2", "rebuild:100/100"}));
  const std::string b = Contents(image);
  EXPECT_EQ(LayoutProblems(b), "") << "first local record at 0, offsets adjusted";
  EXPECT_EQ(ReadBack(b), ThreeContents);
  EXPECT_EQ(b.substr(b.size() - 4), "kept");
  EXPECT_EQ(zip.RebuiltDirectoryEndPos(), static_cast<std::int64_t>(b.size()) - 26);
  EXPECT_EQ(zip.RebuiltCommentPos(), static_cast<std::int64_t>(b.size()) - 4);
  EXPECT_EQ(zip.NewLocalOffsets().size(), 4u);
  EXPECT_EQ(zip.NewLocalOffsets()[0], 0u);
  // The archive itself is not touched.
  EXPECT_EQ(zip.Entries()[0].CentralRecord.RelativeOffsetOfLocalHeader, f.Prefix.size());
}

TEST(Rebuild, EntriesThatCannotBeCopiedAreLeftOutAndDescriptorsKept) {
  TFixtureArchive f;
  f.Entries.push_back({.Name = "gone.txt", .Data = "no header", .OmitLocalHeader = true});
  f.Entries.push_back({.Name = "deferred.txt", .Data = std::string(100, 'd'), .DataDescriptor = true});
  f.Entries.push_back({.Name = "plain.txt", .Data = std::string(100, 'x'), .Method = 0});
  rtl::TMemoryStream s;
  std::string bytes = BuildZip(f);
  Fill(s, bytes);
  TLumZip zip;
  zip.Open(s);
  rtl::TMemoryStream image;
  zip.RebuildArchive(image);
  EXPECT_EQ(ReadBack(Contents(image)), (TContents{{"deferred.txt", std::string(100, 'd')}, {"plain.txt", std::string(100, 'x')}}));
  // The descriptor behind the deferred entry's data is there: its local record is as long as
  // the directory says, so an in-place removal after it stays exact.
  zip.Open(image);
  EXPECT_EQ(zip.Entries()[1].CentralRecord.RelativeOffsetOfLocalHeader, zip.Entries()[0].LocalEntrySize());
  zip.Entries().RemoveEntry(0);
  EXPECT_EQ(ReadBack(Contents(image)), (TContents{{"plain.txt", std::string(100, 'x')}}));
}

TEST(Remove, InPlaceGivesTheBytesOfNeverHavingAdded) {
  const double time = 45000.5;
  auto build = [&](TNewArchive& A, const std::vector<std::string>& Names) {
    for (const auto& n : Names) {
      rtl::TMemoryStream src;
      Fill(src, "data of " + n);
      A.Zip.Entries().AddEntry(n, 32, time, src);
    }
  };
  TNewArchive three, two;
  build(three, {"one.txt", "two.txt", "three.txt"});
  build(two, {"one.txt", "three.txt"});
  const std::uint32_t before = three.Zip.Entries()[2].CentralRecord.RelativeOffsetOfLocalHeader;
  const std::int64_t gap = three.Zip.Entries()[1].LocalEntrySize();
  TLumZipEntriesEntry* third = &three.Zip.Entries()[2];
  TZipEventLog log({"change", "rebuild", "size"});
  log.Attach(three.Zip);
  three.Zip.Entries().RemoveEntry(1);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"change:3"}));
  EXPECT_TRUE(three.Bytes() == two.Bytes());
  EXPECT_EQ(&three.Zip.Entries()[1], third) << "FastSave keeps the other entry objects";
  EXPECT_EQ(third->CentralRecord.RelativeOffsetOfLocalHeader, before - gap);
  EXPECT_EQ(three.Zip.FileNames().Count(), 2);
  EXPECT_THROW(three.Zip.Entries().RemoveEntry(2), rtl::EListError);
}

TEST(Remove, TheLastEntryOrRebuildAllRebuildsAndReloads) {
  struct Case {
    TZipSaveMethod Method;
    int Entries;
    std::vector<std::string> Events;
  } cases[] = {
      {TZipSaveMethod::FastSave, 1, {"rebuild:100/100", "change:3"}},
      {TZipSaveMethod::RebuildAll, 3,
       {"size:0/1", "size:1/1", "rebuild:0/1", "rebuild:1/1", "rebuild:0/1", "rebuild:1/1", "rebuild:100/100", "change:3"}},
  };
  for (const auto& c : cases) {
    TFixtureArchive f = ThreeEntries();
    f.Entries.resize(static_cast<size_t>(c.Entries));
    f.Prefix = "stub";
    f.Comment = "note";
    rtl::TMemoryStream s;
    Fill(s, BuildZip(f));
    TLumZip zip;
    zip.Open(s);
    zip.SetSaveMethod(c.Method);
    TZipEventLog log({"change", "rebuild", "size"});
    log.Attach(zip);
    zip.Entries().RemoveEntry(0);
    EXPECT_EQ(log.Events, c.Events);
    EXPECT_TRUE(zip.IsZipFile());
    const std::string b = Contents(s);
    EXPECT_EQ(LayoutProblems(b), "");
    EXPECT_EQ(b.substr(b.size() - 4), "note");
    TContents rest(ThreeContents.begin() + 1, ThreeContents.begin() + c.Entries);
    EXPECT_EQ(ReadBack(b), rest);
    EXPECT_EQ(zip.Entries().Count(), c.Entries - 1);
    if (c.Entries == 1) {
      EXPECT_EQ(b.size(), 22u + 4);
    }
  }
}

TEST(Remove, WorkFilesAreDeletedAlsoOnFailure) {
  TTempFolder temp;
  TTempFolderOverride redirect(temp.Path());
  rtl::TMemoryStream s;
  Fill(s, BuildZip(ThreeEntries()));
  TLumZip zip;
  zip.Open(s);
  zip.SetSaveMethod(TZipSaveMethod::RebuildAll);
  zip.SetUseTempFiles(true);
  bool sized = false;
  zip.OnRemoveItems = [&](TLumZip*, std::int32_t, std::int32_t) { sized = true; };
  zip.Entries().RemoveEntry(1);
  EXPECT_FALSE(sized) << "a work file is not sized beforehand";
  EXPECT_EQ(ReadBack(Contents(s)), (TContents{ThreeContents[0], ThreeContents[2]}));
  EXPECT_EQ(FilesIn(temp.Path()), 0u);

  zip.OnRebuildZip = [](TLumZip*, std::int32_t, std::int32_t) { throw rtl::Exception("stop"); };
  EXPECT_THROW(zip.Entries().RemoveEntry(0), rtl::Exception);
  EXPECT_EQ(FilesIn(temp.Path()), 0u);
}

TEST(Remove, WithoutATemporaryFolderTheWorkFileCannotBeCreated) {
  TTempFolder temp;
  TTempFolderOverride redirect(temp.File("missing"));
  rtl::TMemoryStream s;
  Fill(s, BuildZip(ThreeEntries()));
  TLumZip zip;
  zip.Open(s);
  EXPECT_EQ(zip.MakeTempFileName(), rtl::GetCurrentDir());
  zip.SetSaveMethod(TZipSaveMethod::RebuildAll);
  zip.SetUseTempFiles(true);
  EXPECT_THROW(zip.Entries().RemoveEntry(0), rtl::EFCreateError);
}

TEST(Remove, AnArchiveThatCannotBeResizedKeepsItsContent) {
  TTempFolder dir;
  const std::string file = dir.File("locked.zip");
  const std::string bytes = BuildZip(ThreeEntries());
  WriteFileBytes(file, bytes);
  MakeReadOnly(file);
  {
    TLumZip zip;
    zip.Open(file);
    ASSERT_TRUE(zip.ReadOnly());
    zip.SetSaveMethod(TZipSaveMethod::RebuildAll);
    EXPECT_THROW(zip.Entries().RemoveEntry(0), rtl::EStreamError);
  }
  MakeWritable(file);
  EXPECT_TRUE(ReadFileBytes(file) == bytes);
}

TEST(Comment, WritingAndReading) {
  TNewArchive a;
  a.Add("x.txt", "x");
  const std::string base = a.Bytes();
  rtl::TStringList abc;
  abc.Add("abc");
  a.Zip.SetComment(abc);
  EXPECT_EQ(a.Bytes(), base.substr(0, base.size() - 2) + "\x05" + std::string(1, '\0') + "abc\r\n");
  EXPECT_EQ(a.Zip.DirectoryEnd().ZipfileCommentLength, 5);
  EXPECT_EQ(a.Zip.Comment().Text(), "abc\r\n");

  a.Stream.SetPosition(0);
  a.Stream.WriteBuffer("Q", 1);  // a mark that any rewrite of the archive would undo
  a.Zip.SetComment(abc);  // the same text: nothing is written
  EXPECT_EQ(a.Bytes()[0], 'Q');
  a.Stream.SetPosition(0);
  a.Stream.WriteBuffer("P", 1);

  rtl::TStringList two;
  two.Add("a much longer comment");
  two.Add("on two lines");
  a.Zip.SetComment(two);
  rtl::TStringList shorter;
  shorter.Add("z");
  a.Zip.SetComment(shorter);
  EXPECT_EQ(a.Bytes().substr(base.size()), "z\r\n") << "nothing of the longer one behind it";
  a.Zip.SetComment(rtl::TStringList());
  EXPECT_TRUE(a.Bytes() == base);
  // The component's own list may be handed back.
  a.Zip.SetComment(two);
  a.Zip.SetComment(a.Zip.Comment());
  EXPECT_EQ(a.Zip.Comment().Count(), 2);
  EXPECT_EQ(LayoutProblems(a.Bytes()), "");
}

// What the component refuses to write leaves every byte as it was. A comment holding the end
// signature (this one came from the fuzzer) would be taken for the end record when the archive
// is opened again, which then shows no entries.
TEST(Comment, RefusedTextLeavesTheArchiveAsItWas) {
  const struct {
    const char* Why;
    std::vector<std::string> Lines;
  } cases[] = {
      {"one byte too long", {std::string(0xFFFE, 'c')}},
      {"the end signature inside",
       {std::string("na\x01\x02\x01PK\x05\x06yna\x01\x02\x01\0\x05HELO\x01\x01\x02\xFF", 25),
        "\xFF\xFF\x05\x03\xFFoLne\x07"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TNewArchive a;
    a.Add("a.txt", "hellK");
    rtl::TStringList kept;
    kept.Add("kept");
    a.Zip.SetComment(kept);
    const std::string before = a.Bytes();
    rtl::TStringList comment;
    for (const std::string& line : c.Lines) comment.Add(line);
    EXPECT_THROW(a.Zip.SetComment(comment), ELumZipError);
    EXPECT_TRUE(a.Bytes() == before);
    EXPECT_EQ(a.Zip.Comment().Text(), "kept\r\n");
    EXPECT_EQ(ReadBack(a.Bytes()), (TContents{{"a.txt", "hellK"}}));
  }
}

TEST(Comment, ForeignCommentBytesSurviveEveryChange) {
  TFixtureArchive f = ThreeEntries();
  f.Comment = std::string("raw\x01no line end", 14);
  for (TZipSaveMethod method : {TZipSaveMethod::FastSave, TZipSaveMethod::RebuildAll}) {
    rtl::TMemoryStream s;
    Fill(s, BuildZip(f));
    TLumZip zip;
    zip.Open(s);
    zip.SetSaveMethod(method);
    rtl::TMemoryStream src;
    Fill(src, "new");
    zip.AddStream("new.txt", src);
    zip.Entries().RemoveEntry(0);
    Fill(src, "again");
    zip.AddStream("b.png", src);
    const std::string b = Contents(s);
    EXPECT_EQ(b.substr(b.size() - 14), f.Comment);
    EXPECT_EQ(LayoutProblems(b), "");
    EXPECT_EQ(ReadBack(b), (TContents{ThreeContents[2], {"new.txt", "new"}, {"b.png", "again"}}));
  }
}

TEST(Comment, OnAnArchiveFoundByTheScanTheDirectoryIsWrittenToo) {
  TFixtureArchive f = ThreeEntries();
  f.CentralDirectory = false;
  rtl::TMemoryStream s;
  Fill(s, BuildZip(f));
  TLumZip zip;
  zip.Open(s);
  ASSERT_TRUE(zip.BadEntriesFound());
  rtl::TStringList c;
  c.Add("found");
  zip.SetComment(c);
  const std::string b = Contents(s);
  EXPECT_EQ(LayoutProblems(b), "");
  EXPECT_EQ(ReadBack(b), ThreeContents);
  EXPECT_EQ(b.substr(b.size() - 7), "found\r\n");
}

TEST(AddRebuild, ReplacesCompactsAndPutsTheNewEntryLast) {
  TFixtureArchive f = ThreeEntries();
  f.Prefix = "stub";
  rtl::TMemoryStream s;
  Fill(s, BuildZip(f));
  TLumZip zip;
  zip.Open(s);
  zip.SetSaveMethod(TZipSaveMethod::RebuildAll);
  TZipEventLog log({"change", "rebuild", "size"});
  log.Attach(zip);
  rtl::TMemoryStream src;
  Fill(src, "new b");
  TLumZipEntriesEntry& e = zip.AddStream("B.PNG", src);
  // The removal rebuilds (2 entries left), then the add rebuilds with the new one last.
  EXPECT_EQ(log.Events, (std::vector<std::string>{"size:0/1", "size:1/1", "rebuild:0/1", "rebuild:1/1", "rebuild:0/1",
                                                  "rebuild:1/1", "rebuild:100/100", "size:0/1", "size:1/1",
                                                  "rebuild:0/1", "rebuild:1/1", "rebuild:0/2", "rebuild:1/2",
                                                  "rebuild:2/2", "rebuild:100/100", "change:2"}));
  const std::string b = Contents(s);
  EXPECT_EQ(LayoutProblems(b), "");
  EXPECT_EQ(b.find("PNG b"), std::string::npos) << "the old data are gone";
  EXPECT_EQ(ReadBack(b), (TContents{ThreeContents[0], ThreeContents[2], {"B.PNG", "new b"}}));
  EXPECT_EQ(&zip.Entries()[2], &e);
  double stored = 0;
  ASSERT_TRUE(TryDosDateTimeToDateTime(e.CentralRecord.LastModFileTimeDate, stored));
  EXPECT_EQ(e.ModifiedTime, stored);

  // The in-memory directory is that of the rebuilt archive: the comment goes where it belongs.
  rtl::TStringList c;
  c.Add("after");
  zip.SetComment(c);
  EXPECT_EQ(LayoutProblems(Contents(s)), "");
  EXPECT_EQ(Contents(s).substr(b.size() - 2), std::string("\x07\0after\r\n", 9));
}
