#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "zip/LumZip.h"

using namespace zip;

TEST(Records, CompressionTypeComesFromMethodAndLevelBits) {
  struct Case {
    std::uint16_t Method, Flag;
    TZipCompressionType Type;
  } cases[] = {
      {0, 0x0000, TZipCompressionType::ctUnknown}, {0, 0x0002, TZipCompressionType::ctUnknown},
      {12, 0x0000, TZipCompressionType::ctUnknown}, {8, 0x0000, TZipCompressionType::ctNormal},
      {8, 0x0002, TZipCompressionType::ctMaximum}, {8, 0x0004, TZipCompressionType::ctFast},
      {8, 0x0006, TZipCompressionType::ctSuperFast}, {9, 0x0006, TZipCompressionType::ctSuperFast},
      {8, 0x0001, TZipCompressionType::ctNormal},  // encrypted, level bits 00
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompressionTypeOf(c.Method, c.Flag), c.Type) << c.Method << " " << c.Flag;
}

TEST(Records, EntryFactsAndSizesComeFromTheCentralRecord) {
  TLumZip zip;
  TLumZipEntriesEntry& e = zip.Entries().Add();
  e.CentralRecord.CompressionMethod = 8;
  e.CentralRecord.GeneralPurposeBitFlag = 0x0001;
  e.CentralRecord.FileNameLength = 10;
  e.CentralRecord.CompressedSize = 100;
  struct Case {
    std::uint32_t Attr;
    bool Directory;
  } attrs[] = {{0x10, true}, {0x30, true}, {0x20, false}, {0, false}};
  for (const auto& a : attrs) {
    e.CentralRecord.ExternalFileAttributes = a.Attr;
    e.DeriveFromCentralRecord();
    EXPECT_EQ(e.IsDirectory, a.Directory) << a.Attr;
  }
  EXPECT_TRUE(e.Encrypted);
  EXPECT_EQ(e.CompressionType, TZipCompressionType::ctNormal);
  EXPECT_EQ(e.LocalEntrySize(), 140);
  EXPECT_EQ(e.CentralEntrySize(), 56);
  e.CentralRecord.GeneralPurposeBitFlag = 0x0008;
  EXPECT_EQ(e.LocalEntrySize(), 156);
  e.CentralRecord.CompressedSize = 0xFFFFFFFF;  // sizes are unsigned 32-bit
  EXPECT_EQ(e.LocalEntrySize(), 30 + 0xFFFFFFFFll + 10 + 16);
}

TEST(Records, NameForms) {
  struct Case {
    std::string In, Archive, Disk;
  } forms[] = {
      {"C:\\games\\a.jar", "games/a.jar", "games\\a.jar"},
      {"\\\\server\\share\\dir\\file.txt", "dir/file.txt", "dir\\file.txt"},
      {"a\\\\b\\c\\d", "d", "d"},
      {"C:/x/y.png", "x/y.png", "x\\y.png"},
      {"plain/name.txt", "plain/name.txt", "plain\\name.txt"},
      {"", "", ""},
  };
  for (const auto& f : forms) {
    EXPECT_EQ(ToArchiveName(f.In), f.Archive) << f.In;
    EXPECT_EQ(ToDiskName(f.In), f.Disk) << f.In;
  }
  struct ListCase {
    std::string In, Out;
  } lists[] = {
      {"META-INF/MANIFEST.MF", "META-INF\\MANIFEST.MF"},
      {"a//b/c", "a\\b\\c"},
      {"x:\\y/z", "y\\z"},
      {"res/", "res\\"},
      {"nothing special", "nothing special"},
  };
  for (const auto& l : lists) EXPECT_EQ(TLumZip::ToListName(l.In), l.Out) << l.In;
}

TEST(Records, DosDateTimeConversion) {
  struct Case {
    std::uint32_t Dos;
    bool Valid;
    double Value;
  } cases[] = {
      {0x00000000, false, 0},
      {0x00210000, true, 29221.0},                              // 1 January 1980
      {0x0021001E, false, 0},                                    // 60 seconds
      {0x00210000 | (23u << 11) | (59u << 5) | 29u, true, 29221.0 + (23 * 3600 + 59 * 60 + 58) / 86400.0},
      {0x00210000 | (24u << 11), false, 0},                      // hour 24
      {(0u << 9 | 2u << 5 | 29u) << 16, true, 29221.0 + 31 + 28},  // 29 February 1980, a leap year
      {(1u << 9 | 2u << 5 | 29u) << 16, false, 0},               // 29 February 1981
      {(0u << 9 | 13u << 5 | 1u) << 16, false, 0},               // month 13
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(TryDosDateTimeToDateTime(c.Dos, v), c.Valid) << std::hex << c.Dos;
    if (c.Valid) {
      EXPECT_NEAR(v, c.Value, 1e-9) << std::hex << c.Dos;
      EXPECT_NEAR(DosDateTimeToDateTime(c.Dos), c.Value, 1e-9);
    } else {
      EXPECT_THROW(DosDateTimeToDateTime(c.Dos), rtl::EConvertError) << std::hex << c.Dos;
    }
  }
}
