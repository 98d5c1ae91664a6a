// Writes archives after sequences of adds, removals, rebuilds and comment changes into
// "written/" beside the executable, with what each entry must hold. The peers check them
// afterwards (tests/interop/check_written.py): Info-ZIP's unzip -t and zipinfo, Python's zipfile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "rtl/FileSystem.h"
#include "zip/LumZip.h"
#include "zip/WriteSupport.h"

using namespace zip;
using namespace testing_support;

namespace {

const std::filesystem::path Out = "written";

std::string Noise(size_t N, unsigned Seed) {
  std::mt19937 rng(Seed);
  std::string s(N, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

void Add(TLumZip& Zip, const std::string& Name, const std::string& Data) {
  rtl::TMemoryStream s;
  Fill(s, Data);
  Zip.AddStream(Name, s);
}

// The archive and, in <name>.expected/, "names", "attrs" and entry N's bytes in file N, all as
// our own reader finds them; the peers must agree.
void Save(const std::string& Name, rtl::TMemoryStream& Archive) {
  std::filesystem::create_directories(Out);
  const std::string bytes = Contents(Archive);
  ASSERT_EQ(LayoutProblems(bytes), "") << Name;
  std::ofstream(Out / (Name + ".zip"), std::ios::binary) << bytes;
  const auto expected = Out / (Name + ".expected");
  std::filesystem::remove_all(expected);
  std::filesystem::create_directories(expected);
  TLumZip zip;
  zip.Open(Archive);
  ASSERT_TRUE(zip.IsZipFile());
  std::ofstream names(expected / "names", std::ios::binary), attrs(expected / "attrs", std::ios::binary);
  for (int i = 0; i < zip.Entries().Count(); ++i) {
    TLumZipEntriesEntry& e = zip.Entries()[i];
    names << e.CentralRecord.FileName << "\n";
    attrs << e.CentralRecord.ExternalFileAttributes << "\n";
    rtl::TMemoryStream data;
    e.ExtractToStream(data);
    std::ofstream(expected / std::to_string(i), std::ios::binary) << Contents(data);
  }
}

}  // namespace

TEST(PeerArchives, FastSaveAdds) {
  TNewArchive a;
  Add(a.Zip, "res\\text.txt", std::string(20000, 't') + "end");
  Add(a.Zip, "res\\empty.dat", "");
  Add(a.Zip, "res\\deep\\noise.bin", Noise(300000, 1));  // several output blocks
  a.Zip.SetCompressionType(TZipCompressionType::ctNone);
  Add(a.Zip, "stored blocks.bin", Noise(70000, 2));
  a.Zip.SetCompressionType(TZipCompressionType::ctFast);
  Add(a.Zip, "C:\\games\\fast.mid", "MThd" + std::string(5000, '\x90'));
  Save("fast_adds", a.Stream);
}

TEST(PeerArchives, FastSaveRemovalsAndComments) {
  TNewArchive a;
  for (int i = 0; i < 6; ++i) Add(a.Zip, "dir\\f" + std::to_string(i) + ".txt", "file " + std::to_string(i) + Noise(100, i));
  rtl::TStringList comment;
  comment.Add("first comment");
  comment.Add("second line");
  a.Zip.SetComment(comment);
  a.Zip.Entries().RemoveEntry(3);
  Add(a.Zip, "dir\\F1.TXT", "replaced");
  a.Zip.Entries().RemoveEntry(0);  // the folder entry
  comment.Clear();
  comment.Add("short");
  a.Zip.SetComment(comment);
  Add(a.Zip, "late.bin", Noise(5000, 9));
  Save("fast_removals", a.Stream);
}

TEST(PeerArchives, RebuildAllInMemoryAndThroughWorkFiles) {
  for (bool files : {false, true}) {
    TNewArchive a;
    a.Zip.SetSaveMethod(TZipSaveMethod::RebuildAll);
    a.Zip.SetUseTempFiles(files);
    Add(a.Zip, "a\\one.txt", std::string(3000, '1'));
    Add(a.Zip, "a\\two.bin", Noise(80000, 3));
    rtl::TStringList comment;
    comment.Add("rebuilt");
    a.Zip.SetComment(comment);
    Add(a.Zip, "a\\ONE.txt", "replaced one");
    a.Zip.Entries().RemoveEntry(1);
    Add(a.Zip, "three.txt", "three");
    Save(files ? "rebuild_files" : "rebuild_memory", a.Stream);
  }
}

TEST(PeerArchives, ForeignArchiveChanged) {
  TFixtureArchive f;
  f.Prefix = "stub before the archive";
  f.Entries.push_back({.Name = "META-INF/", .Data = "", .Method = 0, .ExternalAttr = 0x10});
  f.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = "Manifest-Version: 1.0\r\n", .DataDescriptor = true});
  f.Entries.push_back({.Name = "keep.png", .Data = "\x89PNG" + Noise(2000, 4), .Method = 0});
  f.Entries.push_back({.Name = "drop.txt", .Data = "to be removed"});
  f.Comment = "foreign comment";
  for (TZipSaveMethod method : {TZipSaveMethod::FastSave, TZipSaveMethod::RebuildAll}) {
    rtl::TMemoryStream s;
    Fill(s, BuildZip(f));
    TLumZip zip;
    zip.Open(s);
    zip.SetSaveMethod(method);
    if (method == TZipSaveMethod::FastSave) {
      // The stub stays in front; rebuilding through another stream compacts it away.
      rtl::TMemoryStream image;
      zip.RebuildArchive(image);
      zip.Open(image);
      zip.Entries().RemoveEntry(3);
      Add(zip, "added.txt", "added");
      Save("foreign_fast", image);
    } else {
      zip.Entries().RemoveEntry(3);
      Add(zip, "added.txt", "added");
      Save("foreign_rebuild", s);
    }
  }
}

TEST(PeerArchives, RipRunAndFolderWalk) {
  TTempFolder tree;
  rtl::ForceDirectories(tree.File("game\\sub"));
  WriteFileBytes(tree.File("game\\a.png"), "\x89PNG a");
  WriteFileBytes(tree.File("game\\sub\\b.mid"), "MThd b");
  MakeReadOnly(tree.File("game\\sub\\b.mid"));
  TNewArchive a;
  a.Zip.AddFolder(tree.File("game"), tree.Path(), "*", true);
  MakeWritable(tree.File("game\\sub\\b.mid"));
  for (int i = 1; i <= 3; ++i) {
    const std::string folder = std::string("Acme - Run - 1.0\\") + (i == 2 ? "Png's\\" : "Midi's\\");
    a.Zip.AddFolder(folder, ".", "", true);
    Add(a.Zip, folder + "Acme - Run - 1.0 - File 0" + std::to_string(i) + ".bin", Noise(8192, i));
  }
  EXPECT_EQ(PlainRecordProblems(a.Bytes()), "");
  Save("rip_run", a.Stream);
}
