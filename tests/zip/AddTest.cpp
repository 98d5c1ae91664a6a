// Adding entries from streams: the records, names, replacement, compression, notifications,
// the limits of the format and what happens without an open archive.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestStreams.h"
#include "ZipBuilder.h"
#include "rtl/DateTime.h"
#include "zip/Crc32.h"
#include "zip/LumZip.h"
#include "zip/ReadSupport.h"
#include "zip/WriteSupport.h"

using namespace zip;
using namespace testing_support;

namespace {

double At(int Y, int Mo, int D, int H = 0, int Mi = 0, int S = 0) {
  double d = 0, t = 0;
  rtl::TryEncodeDate(Y, Mo, D, d);
  rtl::TryEncodeTime(H, Mi, S, 0, t);
  return d + t;
}

std::string Noise(size_t N, unsigned Seed = 1) {
  std::mt19937 rng(Seed);
  std::string s(N, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

std::vector<std::string> EntryNames(TLumZip& Zip) {
  std::vector<std::string> names;
  for (int i = 0; i < Zip.Entries().Count(); ++i) names.push_back(Zip.Entries()[i].CentralRecord.FileName);
  return names;
}

// A source whose size is whatever it claims; reading it is a fault of the test.
class THugeSource : public rtl::TStream {
public:
  explicit THugeSource(std::int64_t Size) : FSize(Size) {}
  std::int32_t Read(void*, std::int32_t) override {
    ADD_FAILURE() << "read before the limits were checked";
    return 0;
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, rtl::TSeekOrigin Origin) override {
    return Origin == rtl::TSeekOrigin::soEnd ? FSize + Offset : Origin == rtl::TSeekOrigin::soBeginning ? Offset : 0;
  }

private:
  std::int64_t FSize;
};

}  // namespace

TEST(Crc32, CheckValues) {
  EXPECT_EQ(CalculateCrc32(std::string()), 0u);
  EXPECT_EQ(CalculateCrc32("123456789"), 0xCBF43926u);
  const std::string noise = Noise(100000);
  EXPECT_EQ(CalculateCrc32(noise), Crc32Of(noise));  // zlib's own
}

TEST(CreateZip, WritesAnEmptyEndRecordWhereTheStreamStands) {
  rtl::TMemoryStream s;
  TLumZip::CreateZip(s);
  EXPECT_EQ(Contents(s), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  TLumZip zip;
  zip.Open(s);
  EXPECT_TRUE(zip.IsZipFile());
  EXPECT_EQ(zip.Entries().Count(), 0);

  Fill(s, std::string(40, 'x'));
  s.SetPosition(10);
  TLumZip::CreateZip(s);
  const std::string b = Contents(s);
  EXPECT_EQ(b.size(), 40u);
  EXPECT_EQ(b.substr(0, 10), std::string(10, 'x'));
  EXPECT_EQ(b.substr(10, 4), "PK\x05\x06");
  EXPECT_EQ(b.substr(32), std::string(8, 'x'));
}

TEST(AddEntry, FieldsOfBothRecords) {
  TNewArchive a;
  a.Add("first.bin", "one");  // so that the entry under test does not start at 0
  const std::string data = "hello hello hello hello";
  rtl::TMemoryStream source;
  Fill(source, data);
  const double time = At(2025, 1, 11, 12, 0, 1);
  const std::uint32_t offset = a.Zip.DirectoryEnd().OffsetOfStartOfCentralDirectory;
  TLumZipEntriesEntry& e = a.Zip.Entries().AddEntry("x.txt", 0x21, time, source);

  const TCentralDirectoryFile& c = e.CentralRecord;
  EXPECT_EQ(c.CentralFileHeaderSignature, CentralFileSignature);
  EXPECT_EQ(c.VersionMadeBy, 20);
  EXPECT_EQ(c.VersionNeededToExtract, 20);
  EXPECT_EQ(c.GeneralPurposeBitFlag, 0);
  EXPECT_EQ(c.CompressionMethod, 8);
  EXPECT_EQ(c.LastModFileTimeDate, 0x5A2B6000u);  // odd second rounded down
  EXPECT_EQ(c.Crc32, Crc32Of(data));
  EXPECT_EQ(c.CompressedSize, Compress(data, 8, 9).size());
  EXPECT_EQ(c.UncompressedSize, data.size());
  EXPECT_EQ(c.FileName, "x.txt");
  EXPECT_EQ(c.FileNameLength, 5);
  EXPECT_EQ(c.ExtraFieldLength + c.FileCommentLength + c.DiskNumberStart + c.InternalFileAttributes, 0);
  EXPECT_EQ(c.ExternalFileAttributes, 0x21u);
  EXPECT_EQ(c.RelativeOffsetOfLocalHeader, offset);
  const TLocalFile& l = e.LocalRecord;
  EXPECT_EQ(l.LocalFileHeaderSignature, LocalFileSignature);
  EXPECT_EQ(l.VersionNeededToExtract, 20);
  EXPECT_EQ(l.CompressedSize, c.CompressedSize);
  EXPECT_EQ(l.FileName, "x.txt");
  EXPECT_TRUE(l.CompressedData.empty());
  // In memory: the time as given, and the type derived from what was written.
  EXPECT_EQ(e.ModifiedTime, time);
  EXPECT_EQ(e.CompressionType, TZipCompressionType::ctNormal);
  EXPECT_FALSE(e.IsDirectory);
  EXPECT_FALSE(e.Encrypted);

  EXPECT_EQ(LayoutProblems(a.Bytes()), "");
  EXPECT_EQ(ReadBack(a.Bytes()), (std::vector<std::pair<std::string, std::string>>{{"first.bin", "one"}, {"x.txt", data}}));
}

TEST(AddEntry, EmptySourceIsStoredWithoutData) {
  TNewArchive a;
  TLumZipEntriesEntry& e = a.Add("empty.dat", "");
  EXPECT_EQ(e.CentralRecord.CompressionMethod, 0);
  EXPECT_EQ(e.CentralRecord.Crc32, 0u);
  EXPECT_EQ(e.CentralRecord.CompressedSize, 0u);
  EXPECT_EQ(e.CentralRecord.UncompressedSize, 0u);
  EXPECT_EQ(e.CompressionType, TZipCompressionType::ctUnknown);
  EXPECT_EQ(a.Bytes().size(), 30u + 9 + 46 + 9 + 22);
}

TEST(AddEntry, CompressionTypesGiveTheirZlibLevelAndFlagZero) {
  const std::string data = std::string(5000, 'a') + Noise(3000) + std::string(5000, 'b');
  struct Case {
    TZipCompressionType Type;
    int Level;
  } cases[] = {{TZipCompressionType::ctNormal, -1}, {TZipCompressionType::ctMaximum, 9}, {TZipCompressionType::ctFast, 1},
               {TZipCompressionType::ctSuperFast, 1}, {TZipCompressionType::ctNone, 0}};
  for (const auto& c : cases) {
    TNewArchive a;
    a.Zip.SetCompressionType(c.Type);
    TLumZipEntriesEntry& e = a.Add("d.bin", data);
    SCOPED_TRACE(c.Level);
    EXPECT_EQ(e.CentralRecord.CompressionMethod, 8);  // ctNone too: deflate's stored blocks
    EXPECT_EQ(e.CentralRecord.GeneralPurposeBitFlag, 0);
    EXPECT_EQ(e.CompressionType, TZipCompressionType::ctNormal);
    EXPECT_EQ(e.CentralRecord.CompressedSize, Compress(data, 8, c.Level).size());
    EXPECT_EQ(ReadBack(a.Bytes()).at(0).second, data);
  }
}

TEST(AddEntry, NamesMarkedAsUtf8OnlyWhereTheyArePastAscii) {
  struct Case {
    const char* Name;
    bool Utf8Names;
    std::uint16_t Flag;
  } cases[] = {{"caf\xC3\xA9.png", true, FlagUtf8Name},
               {"plain.png", true, 0},
               {"caf\xE9.png", true, 0},  // not UTF-8: bytes of some code page, as they were
               {"caf\xC3\xA9.png", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNewArchive a;
    a.Zip.SetUtf8Names(c.Utf8Names);
    TLumZipEntriesEntry& e = a.Add(c.Name, "data");
    EXPECT_EQ(e.CentralRecord.GeneralPurposeBitFlag, c.Flag);
    EXPECT_EQ(LayoutProblems(a.Bytes()), "");  // the local header agrees
  }
}

TEST(AddEntry, NamesAndFolderEntries) {
  struct Case {
    bool RelativePath, Folders;
    std::string Item;
    std::vector<std::string> Entries;
  } cases[] = {
      {true, true, "C:\\data\\x.txt", {"data/", "data/x.txt"}},
      {true, true, "\\\\server\\share\\data\\x.txt", {"data/", "data/x.txt"}},
      {true, true, "a\\b\\c.txt", {"a/", "a/b/", "a/b/c.txt"}},
      {true, true, "plain.txt", {"plain.txt"}},
      {true, false, "a\\b\\c.txt", {"a/b/c.txt"}},
      {false, true, "dir\\x.txt", {"x.txt"}},
      {false, true, "C:x.txt", {"x.txt"}},
      {false, true, "dir/x.txt", {"dir/x.txt"}},  // a slash is no separator for the cut
  };
  for (const auto& c : cases) {
    TNewArchive a;
    a.Zip.SetStoreRelativePath(c.RelativePath);
    a.Zip.SetStoreFolders(c.Folders);
    a.Add(c.Item, "x");
    EXPECT_EQ(EntryNames(a.Zip), c.Entries) << c.Item;
    for (int i = 0; i + 1 < a.Zip.Entries().Count(); ++i) {
      const TLumZipEntriesEntry& folder = a.Zip.Entries()[i];
      EXPECT_EQ(folder.CentralRecord.ExternalFileAttributes, AttrDirectory);
      EXPECT_EQ(folder.CentralRecord.CompressionMethod, 0);
      EXPECT_TRUE(folder.IsDirectory);
    }
    EXPECT_EQ(a.Zip.Entries()[a.Zip.Entries().Count() - 1].CentralRecord.ExternalFileAttributes, AttrArchive);
    EXPECT_EQ(LayoutProblems(a.Bytes()), "");
  }
  // Existing levels are not added again.
  TNewArchive a;
  a.Add("a\\b\\c.txt", "1");
  a.Add("a\\d.txt", "2");
  a.Add("a\\b\\e\\f.txt", "3");
  EXPECT_EQ(EntryNames(a.Zip), (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "a/d.txt", "a/b/e/", "a/b/e/f.txt"}));
}

TEST(AddEntry, SameNameReplacesWithoutANotificationOfItsOwn) {
  TNewArchive a;
  a.Add("a.txt", "old a");
  a.Add("b.txt", "b");
  TZipEventLog log({"change", "add"});
  log.Attach(a.Zip);
  a.Add("A.TXT", "new A");
  EXPECT_EQ(log.Events, (std::vector<std::string>{"change:2", "add:A.TXT"}));
  EXPECT_EQ(ReadBack(a.Bytes()), (std::vector<std::pair<std::string, std::string>>{{"b.txt", "b"}, {"A.TXT", "new A"}}));
  EXPECT_EQ(LayoutProblems(a.Bytes()), "");
  EXPECT_FALSE(a.Zip.NotifyPaused);
}

TEST(AddEntry, NotificationsInOrder) {
  TNewArchive a;
  TZipEventLog log({"change", "add"});
  log.Attach(a.Zip);
  std::vector<std::pair<int, int>> progress;
  a.Zip.OnCompressFile = [&](TLumZip*, std::int32_t C, std::int32_t T) { progress.emplace_back(C, T); };

  a.Add("d\\e\\x.txt", "small");
  EXPECT_EQ(log.Events, (std::vector<std::string>{"change:2", "change:2", "change:2", "add:d\\e\\x.txt"}));
  EXPECT_TRUE(progress.empty()) << "less than one 64 KiB block of output";

  log.Events.clear();
  a.Zip.NotifyPaused = true;
  const std::string big = Noise(300000);
  a.Add("f\\big.bin", big);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"add:f\\big.bin"}));
  ASSERT_GE(progress.size(), 3u) << "about one per 64 KiB of output";
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].second, 300000);
    EXPECT_LE(progress[i].first, 300000);
    if (i > 0) {
      EXPECT_GE(progress[i].first, progress[i - 1].first);
    }
  }
  EXPECT_EQ(ReadBack(a.Bytes()).back().second, big);
}

TEST(AddEntry, TimesOutsideTheDosRangeAreStoredAsZero) {
  TNewArchive a;
  rtl::TMemoryStream s;
  Fill(s, "t");
  EXPECT_EQ(a.Zip.Entries().AddEntry("old", 32, At(1979, 12, 31, 23, 59, 59), s).CentralRecord.LastModFileTimeDate, 0u);
  Fill(s, "t");
  EXPECT_EQ(a.Zip.Entries().AddEntry("epoch", 32, At(1980, 1, 1), s).CentralRecord.LastModFileTimeDate, 0x00210000u);
}

TEST(AddEntry, KeepsTheArchiveCommentAndLayout) {
  TFixtureArchive f;
  f.Entries.push_back({.Name = "a.txt", .Data = "a"});
  f.Comment = "from another tool";
  rtl::TMemoryStream s;
  Fill(s, BuildZip(f));
  TLumZip zip;
  zip.Open(s);
  for (int i = 0; i < 5; ++i) {
    rtl::TMemoryStream src;
    Fill(src, "entry " + std::to_string(i));
    zip.AddStream("n" + std::to_string(i) + ".txt", src);
  }
  const std::string b = Contents(s);
  EXPECT_EQ(LayoutProblems(b), "");
  EXPECT_EQ(b.substr(b.size() - 17), "from another tool");
  EXPECT_EQ(ReadBack(b).size(), 6u);
  EXPECT_EQ(zip.Comment().Text(), "from another tool\r\n");
}

TEST(AddEntry, WithoutAnOpenArchiveNothingHappens) {
  // Never opened, and a stream that turned out not to be an archive.
  rtl::TMemoryStream notZip;
  Fill(notZip, "just some bytes, no archive");
  for (bool tried : {false, true}) {
    TLumZip zip;
    if (tried) zip.Open(notZip);
    rtl::TMemoryStream src;
    Fill(src, "data");
    rtl::TStringList comment;
    comment.Add("c");
    rtl::TMemoryStream target;
    EXPECT_THROW(zip.AddStream("a.txt", src), ELumZipError);
    EXPECT_THROW(zip.Entries().AddFolderEntries("a\\b.txt", 16, 0), ELumZipError);
    EXPECT_THROW(zip.Entries().AddFile("whatever.txt", "w.txt"), ELumZipError);
    EXPECT_THROW(zip.AddFolder("dir", ".", "*", true), ELumZipError);
    EXPECT_THROW(zip.Entries().RemoveEntry(0), ELumZipError);
    EXPECT_THROW(zip.SetComment(comment), ELumZipError);
    EXPECT_THROW(zip.RebuildArchive(target), ELumZipError);
    EXPECT_EQ(zip.Comment().Count(), 0);
    EXPECT_EQ(zip.Entries().Count(), 0);
    EXPECT_EQ(target.Size(), 0);
    EXPECT_FALSE(zip.NotifyPaused);
  }
  EXPECT_EQ(Contents(notZip), "just some bytes, no archive");
}

TEST(AddEntry, LimitsOfTheFormatAreCheckedBeforeAnythingIsWritten) {
  {  // an entry of 4 GiB
    TNewArchive a;
    THugeSource huge(std::int64_t{1} << 32);
    EXPECT_THROW(a.Zip.AddStream("dir\\huge.bin", huge), ELumZipError);
    EXPECT_EQ(a.Bytes().size(), 22u);
    EXPECT_EQ(a.Zip.Entries().Count(), 0);  // not even the folder entry
  }
  {  // a name of 65536 bytes
    TNewArchive a;
    EXPECT_THROW(a.Add(std::string(65536, 'n'), "x"), ELumZipError);
    EXPECT_EQ(a.Bytes().size(), 22u);
    a.Add(std::string(65535, 'n'), "x");  // the longest there can be
    EXPECT_EQ(ReadBack(a.Bytes()).at(0).first.size(), 65535u);
  }
  {  // an archive that would pass 4 GiB: its directory is said to start just below
    std::string end("PK\x05\x06", 4);
    end += std::string(12, '\0') + std::string("\x00\xFF\xFF\xFF", 4) + std::string(2, '\0');
    rtl::TMemoryStream s;
    Fill(s, end);
    TLumZip zip;
    zip.Open(s);
    ASSERT_TRUE(zip.IsZipFile());
    rtl::TMemoryStream src;
    Fill(src, Noise(1000));
    EXPECT_THROW(zip.AddStream("late.bin", src), ELumZipError);
    EXPECT_EQ(Contents(s), end);
  }
}

TEST(AddEntry, AtMost65535Entries) {
  TFixtureArchive f;
  for (int i = 0; i < 65535; ++i) f.Entries.push_back({.Name = std::to_string(i), .Data = "", .Method = 0});
  rtl::TMemoryStream s;
  Fill(s, BuildZip(f));
  const std::string before = Contents(s);
  TLumZip zip;
  zip.Open(s);
  ASSERT_EQ(zip.Entries().Count(), 65535);
  rtl::TMemoryStream src;
  Fill(src, "one too many");
  EXPECT_THROW(zip.AddStream("more", src), ELumZipError);
  EXPECT_TRUE(Contents(s) == before);
  // Replacing one is no growth.
  Fill(src, "replaced");
  zip.AddStream("7", src);
  EXPECT_EQ(zip.Entries().Count(), 65535);
  EXPECT_EQ(zip.DirectoryEnd().TotalNumberOfEntries, 65535);
}
