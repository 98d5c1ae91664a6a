#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ScriptedFrontEnd.h"
#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "ripper/RipRun.h"
#include "ripper/ZipOutput.h"
#include "rtl/Exceptions.h"
#include "zip/LumZip.h"

using namespace ripper;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string Eot("\xFF\x2F\x00", 3);
const std::string Png = "\x89PNG";
const std::string Midi = "MThd";
const std::string Riff = "RIFF";

// A small game: pieces of several kinds in entries stored three ways.
struct TGame {
  std::string PngA = Png + std::string(100, 'a');
  std::string PngB = Png + std::string(200, 'b');
  std::string MidiA = Midi + std::string(30, 'm') + Eot;  // followed by junk in its entry
  std::string PngC = Png + std::string(50, 'c');
  std::string PngD = Png + std::string(70, 'd');
  std::string MidiB = Midi + std::string(40, 'n') + Eot;  // ends its entry exactly
  std::string Junk = std::string(50, 'j');

  std::string EntryA() const { return "head" + PngA + PngB + MidiA + Junk; }
  std::string EntryB() const { return PngC + PngD; }
  std::string EntryC() const { return Riff + std::string(20, 'w') + MidiB; }

  std::string Archive(const std::string& Manifest = "Manifest-Version: 1.0\r\nMIDlet-Name: Space Run\r\n"
                                                    "MIDlet-Vendor: Acme: Games\r\nMIDlet-Version: 1.0.2\r\n") const {
    TFixtureArchive a;
    a.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = Manifest});
    a.Entries.push_back({.Name = "res/a.bin", .Data = EntryA(), .Method = 8});
    a.Entries.push_back({.Name = "res/b.bin", .Data = EntryB(), .Method = 0});
    a.Entries.push_back({.Name = "snd.bin", .Data = EntryC(), .Method = 12});
    return BuildZip(a);
  }
};


const TMediaKinds AllKinds(0xFF);

struct RipRunTest : ::testing::Test {
  TTempFolder Dir;
  TGame Game;
  zip::TLumZip Engine;
  TScriptedFrontEnd FrontEnd;
  std::string Source = Dir.File("space.jar");
  std::string Out = Dir.File("out");

  void SetUp() override { WriteFileBytes(Source, Game.Archive()); }
  void Rip(TMediaKinds Kinds, TOutputMode Mode = TOutputMode::omThisFolder) {
    RipRun({Source, Kinds, Mode, Out}, Engine, FrontEnd);
  }
  std::map<std::string, std::string> Output() { return Tree(NativePath(Out)); }
};

const std::string Base = "Acme - Space Run - 1.0.2";
std::string In(const std::string& Folder, const std::string& File) { return Base + "/" + Folder + "/" + Base + " - " + File; }

}  // namespace

TEST_F(RipRunTest, WritesEveryPieceOfEveryKindIntoItsCategoryFolder) {
  Rip(AllKinds);
  ASSERT_EQ(FrontEnd.Shown.size(), 1u);
  EXPECT_EQ(FrontEnd.Shown[0], (TNames{"Acme", "Space Run", "1.0.2"}));  // cleaned before they are shown
  const std::map<std::string, std::string> expected = {
      // Numbers run on across entries; MIDI loses what follows its last end of track.
      {In("Png's", "File 01.png"), Game.PngA},
      {In("Png's", "File 02.png"), Game.PngB + Game.MidiA + Game.Junk},
      {In("Png's", "File 03.png"), Game.PngC},
      {In("Png's", "File 04.png"), Game.PngD},
      {In("Midi's", "File 01.mid"), Game.MidiA},
      {In("Midi's", "File 02.mid"), Game.MidiB},
      // Kinds are cut independently: the WAV piece runs over the MIDI bytes behind it.
      {In("Wav's", "File 01.wav"), Game.EntryC()},
  };
  EXPECT_EQ(Output(), expected);
  EXPECT_FALSE(Engine.Active());
}

TEST_F(RipRunTest, ASecondRunIntoTheSameFolderContinuesTheNumbers) {
  Rip(TMediaKinds({mkPng}));
  const auto first = Output();
  Rip(TMediaKinds({mkPng}));
  const auto both = Output();
  ASSERT_EQ(both.size(), 8u);
  for (const auto& [name, bytes] : first) EXPECT_EQ(both.at(name), bytes) << name;  // nothing replaced
  EXPECT_EQ(both.at(In("Png's", "File 05.png")), Game.PngA);
  EXPECT_EQ(both.at(In("Png's", "File 08.png")), Game.PngD);
}

TEST_F(RipRunTest, TheConfirmedStringsNameTheOutput) {
  FrontEnd.Confirm = TNames{"V", "N", "1"};
  Rip(TMediaKinds({mkWav}));
  EXPECT_EQ(Output(), (std::map<std::string, std::string>{{"V - N - 1/Wav's/V - N - 1 - File 01.wav", Game.EntryC()}}));
}

TEST_F(RipRunTest, SourceFolderModeWritesBesideTheSourceEvenForARelativePath) {
  const fs::path before = fs::current_path();
  fs::current_path(NativePath(Dir.Path()));
  RipRun({"space.jar", TMediaKinds({mkMidi}), TOutputMode::omSourceFolder, ""}, Engine, FrontEnd);
  fs::current_path(before);
  const auto tree = Tree(NativePath(Dir.File(Base)));
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{"Midi's/" + Base + " - File 01.mid", Game.MidiA},
                                                      {"Midi's/" + Base + " - File 02.mid", Game.MidiB}}));
}

TEST_F(RipRunTest, RunsThatWriteNothing) {
  struct Case {
    const char* What;
    std::string Archive;
    TMediaKinds Kinds;
    bool Cancel;
    size_t DialogsShown;
    TNames ShownFirst;
  } cases[] = {
      {"no kind selected: the dialog still shows", TGame().Archive(), TMediaKinds(), false, 1, {"Acme", "Space Run", "1.0.2"}},
      {"the names dialog cancelled", TGame().Archive(), AllKinds, true, 1, {"Acme", "Space Run", "1.0.2"}},
      {"not a ZIP: the dialog shows empty strings", "plain text", AllKinds, false, 1, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileBytes(Source, c.Archive);
    TScriptedFrontEnd ui;
    ui.CancelNames = c.Cancel;
    std::vector<int> changes;
    Engine.OnZipChange = [&](zip::TLumZip*, std::int32_t Type) { changes.push_back(Type); };
    RipRun({Source, c.Kinds, TOutputMode::omThisFolder, Out}, Engine, ui);
    Engine.OnZipChange = nullptr;
    EXPECT_EQ(ui.Shown.size(), c.DialogsShown);
    EXPECT_EQ(ui.Shown[0], c.ShownFirst);
    EXPECT_TRUE(Output().empty());
    EXPECT_FALSE(Engine.Active());
  }
}

TEST_F(RipRunTest, AMissingSourceEndsTheRunWithTheOpenError) {
  const std::string missing = Dir.File("missing.jar");
  TScriptedFrontEnd ui;
  try {
    RipRun({missing, AllKinds, TOutputMode::omThisFolder, Out}, Engine, ui);
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "File \"" + missing + "\" not found!");
  }
  ASSERT_EQ(ui.Shown.size(), 1u);
  EXPECT_EQ(ui.Shown[0], (TNames{"", "", ""}));
  EXPECT_TRUE(Output().empty());
}

TEST_F(RipRunTest, AnEntryThatCannotBeExtractedEndsTheRunAndKeepsWhatWasWritten) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "first.bin", .Data = Game.EntryB(), .Method = 8});
  a.Entries.push_back({.Name = "odd.bin", .Data = Game.EntryA(), .Method = 14});
  a.Entries.push_back({.Name = "never.bin", .Data = Game.EntryA(), .Method = 0});
  WriteFileBytes(Source, BuildZip(a));
  FrontEnd.Confirm = TNames{"V", "N", "1"};
  try {
    Rip(AllKinds);
    FAIL() << "no error";
  } catch (const zip::ELumZipError& e) {
    EXPECT_EQ(e.Message(), "Cannot process this file: odd.bin ");
  }
  EXPECT_EQ(Output().size(), 2u);  // the two PNG pieces of the first entry
  EXPECT_TRUE(Engine.Active());    // left open until its next use
}

TEST_F(RipRunTest, AFolderThatCannotBeMadeFailsTheRun) {
  WriteFileBytes(Dir.File("blocker"), "a file where a folder should go");
  Out = Dir.File("blocker\\below");
  EXPECT_THROW(Rip(AllKinds), rtl::EFCreateError);
}

namespace {

struct TZipEntryFacts {
  std::string Name;
  std::string Data;
  bool Folder;
};

// The archive as our reader sees it, checking the layout a rip makes on the way: local records
// back to back from offset 0 without extra fields or flags, then the directory, then a bare
// 22-byte end record.
std::vector<TZipEntryFacts> ReadRipArchive(const std::string& Path) {
  rtl::TMemoryStream bytes;
  bytes.LoadFromFile(Path);
  zip::TLumZip zip;
  zip.Open(bytes);
  EXPECT_TRUE(zip.IsZipFile());
  EXPECT_FALSE(zip.BadEntriesFound());
  std::vector<TZipEntryFacts> facts;
  std::int64_t next = 0;
  for (int i = 0; i < zip.Entries().Count(); ++i) {
    auto& e = zip.Entries()[i];
    const auto& c = e.CentralRecord;
    EXPECT_EQ(c.RelativeOffsetOfLocalHeader, next) << c.FileName;
    EXPECT_EQ(c.ExtraFieldLength, 0);
    EXPECT_EQ(c.GeneralPurposeBitFlag, 0);
    next += e.LocalEntrySize();
    rtl::TMemoryStream out;
    e.ExtractToStream(out);
    facts.push_back({c.FileName, Contents(out), e.IsDirectory});
  }
  EXPECT_EQ(zip.DirectoryEnd().OffsetOfStartOfCentralDirectory, next);
  EXPECT_EQ(zip.DirectoryEndPos(), bytes.Size() - 22);
  EXPECT_EQ(zip.DirectoryEnd().ZipfileCommentLength, 0);
  return facts;
}

}  // namespace

TEST_F(RipRunTest, ZipModeSavesOneArchiveLaidOutAsARipMakesIt) {
  const std::string target = Dir.File("saved.zip");
  FrontEnd.ZipFile = target;
  Rip(AllKinds, TOutputMode::omZipFile);
  EXPECT_EQ(FrontEnd.SaveOffered, std::vector<std::string>{Base});
  EXPECT_FALSE(Engine.Active());
  const std::string b = Base + "/";
  const std::vector<std::pair<std::string, std::string>> files = {
      {b + "Midi's/" + Base + " - File 01.mid", Game.MidiA},  // kinds in kind order within an entry
      {b + "Png's/" + Base + " - File 01.png", Game.PngA},
      {b + "Png's/" + Base + " - File 02.png", Game.PngB + Game.MidiA + Game.Junk},
      {b + "Png's/" + Base + " - File 03.png", Game.PngC},
      {b + "Png's/" + Base + " - File 04.png", Game.PngD},
      {b + "Wav's/" + Base + " - File 01.wav", Game.EntryC()},
      {b + "Midi's/" + Base + " - File 02.mid", Game.MidiB},
  };
  std::vector<std::pair<std::string, std::string>> found;
  std::vector<std::string> folders;
  for (const auto& e : ReadRipArchive(target)) {
    if (e.Folder)
      folders.push_back(e.Name);
    else
      found.emplace_back(e.Name, e.Data);
  }
  EXPECT_EQ(found, files);  // in the order of the run
  EXPECT_EQ(folders, (std::vector<std::string>{b, b + "Midi's/", b + "Png's/", b + "Wav's/"}));
#ifndef _WIN32
  // Real peers agree.
  EXPECT_EQ(std::system(("unzip -tqq '" + NativePath(target) + "' > /dev/null").c_str()), 0);
  const std::string check = "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                            "sys.exit(z.testzip() is not None or len(z.namelist()) != 11)\" '" + NativePath(target) + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
#endif
}

TEST_F(RipRunTest, ZipModeEdges) {
  // No kind selected: the empty archive is saved all the same.
  const std::string empty = Dir.File("empty.zip");
  FrontEnd.ZipFile = empty;
  Rip(TMediaKinds(), TOutputMode::omZipFile);
  EXPECT_EQ(ReadFileBytes(empty), std::string("PK\x05\x06", 4) + std::string(18, '\0'));

  // The save dialog cancelled: the source is closed again and nothing is written.
  TScriptedFrontEnd cancel;
  RipRun({Source, AllKinds, TOutputMode::omZipFile, ""}, Engine, cancel);
  EXPECT_EQ(cancel.SaveOffered.size(), 1u);
  EXPECT_FALSE(Engine.Active());

  // An existing file is replaced once the archive is complete.
  const std::string existing = Dir.File("existing.zip");
  WriteFileBytes(existing, "old contents");
  FrontEnd.ZipFile = existing;
  Rip(TMediaKinds({mkWav}), TOutputMode::omZipFile);
  EXPECT_EQ(ReadRipArchive(existing).back().Data, Game.EntryC());

  // A target that cannot be made: the error, and no temporary file left behind.
  FrontEnd.ZipFile = Dir.File("no such folder\\x.zip");
  EXPECT_THROW(Rip(AllKinds, TOutputMode::omZipFile), rtl::EFCreateError);
  size_t files = 0;
  for (const auto& item : fs::directory_iterator(NativePath(Dir.Path()))) files += item.is_regular_file();
  EXPECT_EQ(files, 3u);  // space.jar, empty.zip, existing.zip
}

// What a record says of a piece, without its media facts.
using TRecordRow = std::tuple<TMediaKind, std::string, std::int32_t, std::int32_t, std::string>;

std::vector<TRecordRow> Rows(const TRipSummary& Summary) {
  std::vector<TRecordRow> rows;
  for (const TPieceRecord& r : Summary.Records) rows.emplace_back(r.Kind, r.Entry, r.Offset, r.Length, r.Path);
  return rows;
}

TEST_F(RipRunTest, TheSummaryRecordsEachPieceWhereItCameFromAndWhereItWent) {
  // On disk, then into an archive: the same pieces, the bytes written (a cut MIDI piece its
  // trimmed length), the names the outputs gave them.
  for (const TOutputMode mode : {TOutputMode::omThisFolder, TOutputMode::omZipFile}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FrontEnd.ZipFile = Dir.File("saved.zip");
    TRipSummary summary;
    TRipRequest request{Source, AllKinds, mode, Out};
    request.KeepRecords = true;
    RipRun(request, Engine, FrontEnd, &summary);
    const bool zip = mode == TOutputMode::omZipFile;
    const std::string folder = zip ? Base + "\\" : Out + "\\" + Base + "\\";
    const auto at = [&](const char* Kind, const char* File) { return folder + Kind + "\\" + Base + " - " + File; };
    const auto len = [](const std::string& S) { return static_cast<std::int32_t>(S.size()); };
    const std::string a = "res/a.bin", b = "res/b.bin", c = "snd.bin";
    const std::vector<TRecordRow> expected = {
        {mkMidi, a, 4 + len(Game.PngA) + len(Game.PngB), len(Game.MidiA), at("Midi's", "File 01.mid")},
        {mkPng, a, 4, len(Game.PngA), at("Png's", "File 01.png")},
        {mkPng, a, 4 + len(Game.PngA), len(Game.PngB + Game.MidiA + Game.Junk), at("Png's", "File 02.png")},
        {mkPng, b, 0, len(Game.PngC), at("Png's", "File 03.png")},
        {mkPng, b, len(Game.PngC), len(Game.PngD), at("Png's", "File 04.png")},
        {mkWav, c, 0, len(Game.EntryC()), at("Wav's", "File 01.wav")},
        {mkMidi, c, 24, len(Game.MidiB), at("Midi's", "File 02.mid")},
    };
    EXPECT_EQ(Rows(summary), expected);  // in the run's order: entries, then kinds
    std::vector<std::string> paths;
    for (const TPieceRecord& r : summary.Records) paths.push_back(r.Path);
    EXPECT_EQ(paths, summary.Written);  // one record per file written, in the run's order
    EXPECT_EQ((TNames{summary.Vendor, summary.Name, summary.Version}), (TNames{"Acme", "Space Run", "1.0.2"}));
  }
}

// A re-run by the scan by structure keeps the file that holds a piece and writes the one missing.
// Each entry's piece is its first: the new one is planned at File 01, which the kept piece has,
// and numbered on past it at the commit. Each record names the file with its own piece's bytes.
TEST_F(RipRunTest, ARePresentPieceKeepsItsRecordWhenANewOneIsNumberedPastItsFile) {
  const auto song = [](const std::string& Body) {
    const std::string track = Body + Eot;
    return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + static_cast<char>(track.size()) + track;
  };
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = "Manifest-Version: 1.0\r\nMIDlet-Name: Space Run\r\n"
                                                               "MIDlet-Vendor: Acme: Games\r\nMIDlet-Version: 1.0.2\r\n"});
  a.Entries.push_back({.Name = "a.mid", .Data = song("one")});
  a.Entries.push_back({.Name = "b.mid", .Data = song("two")});
  WriteFileBytes(Source, BuildZip(a));
  TRipRequest request{Source, TKindSet{mkMidi}, TOutputMode::omThisFolder, Out, TScanMode::smExact};
  request.KeepRecords = request.SkipPresent = request.WholeFiles = true;
  const std::string folder = Out + "\\" + Base + "\\Midi's\\" + Base + " - File 0";
  const std::string first = folder + "1.mid", second = folder + "2.mid";
  RipRun(request, Engine, FrontEnd);
  ASSERT_EQ(ReadFileBytes(second), song("two"));
  fs::remove(NativePath(second));

  TRipSummary summary;
  RipRun(request, Engine, FrontEnd, &summary);
  EXPECT_EQ(summary.Present, std::vector<std::string>{first});
  EXPECT_EQ(summary.Written, std::vector<std::string>{second});
  ASSERT_EQ(summary.Records.size(), 2u);
  EXPECT_EQ(summary.Records[0].Path, first);
  EXPECT_EQ(summary.Records[1].Path, second);
  EXPECT_EQ(ReadFileBytes(first), song("one"));
  EXPECT_EQ(ReadFileBytes(second), song("two"));
}

TEST_F(RipRunTest, DamagedEntriesAreNamedAndTheRunGoesOnWhenAskedTo) {
  const std::string crcData = Png + std::string(60, 'c');
  TFixtureArchive a;
  a.Entries.push_back({.Name = "first.bin", .Data = Game.EntryB(), .Method = 8});
  a.Entries.push_back({.Name = "crc.bin", .Data = crcData, .Method = 0});
  a.Entries.push_back({.Name = "odd.bin", .Data = Game.EntryA(), .Method = 14});
  a.Entries.push_back({.Name = "gone.bin", .Data = Game.EntryA(), .Method = 8, .OmitLocalHeader = true});
  a.Entries.push_back({.Name = "short.bin", .Data = Game.EntryA(), .Method = 8, .UncompressedSizeOverride = 5000});
  a.Entries.push_back({.Name = "last.bin", .Data = Game.EntryC(), .Method = 0});
  std::string zip = BuildZip(a);
  zip[zip.find(crcData) + 30] = 'C';  // its CRC-32 no longer matches
  WriteFileBytes(Source, zip);
  FrontEnd.Confirm = TNames{"V", "N", "1"};
  TRipRequest request{Source, AllKinds, TOutputMode::omThisFolder, Out};
  request.ReportDamage = true;
  TRipSummary summary;
  RipRun(request, Engine, FrontEnd, &summary);
  std::vector<std::pair<std::string, TEntryFault>> damaged;
  for (const TEntryDamage& d : summary.Damaged) damaged.emplace_back(d.Entry, d.Fault);
  EXPECT_EQ(damaged, (std::vector<std::pair<std::string, TEntryFault>>{{"crc.bin", TEntryFault::efCrcMismatch},
                                                                       {"odd.bin", TEntryFault::efUnsupportedMethod},
                                                                       {"gone.bin", TEntryFault::efLocalHeaderMissing},
                                                                       {"short.bin", TEntryFault::efShortData}}));
  EXPECT_EQ(DamageText(summary.Damaged[3]), "data shorter than the size (" + std::to_string(Game.EntryA().size()) +
                                                " of 5000 bytes)");
  // The entries before, between and after are ripped; the changed one as it came out.
  const auto files = Output();
  EXPECT_EQ(files.size(), 5u);
  EXPECT_EQ(files.at("V - N - 1/Png's/V - N - 1 - File 03.png"), std::string(crcData).replace(30, 1, "C"));
  EXPECT_EQ(summary.Pieces[mkMidi], 1);  // of the last entry
}

// A new archive takes 65535 entries, its folder entries among them: its room for each kind counts
// the folders that kind's first piece brings, so that a bounded run stops before the archive is
// full rather than losing it.
TEST(ZipOutputRoom, CountsTheFoldersAKindsFirstPieceBrings) {
  ripper::TZipOutput zip("V - G - 1");
  zip.Begin();
  EXPECT_EQ(zip.Room(ripper::mkMidi), 65535u - 2);  // the game's folder and the kind's
  const std::string midi = "MThd" + std::string(10, 'm');
  ripper::TPieceBytes piece;
  piece.Data = reinterpret_cast<const std::uint8_t*>(midi.data());
  piece.Length = static_cast<std::int32_t>(midi.size());
  piece.Ok = true;
  zip.Put(ripper::mkMidi, 1, {0, piece.Length}, piece);
  EXPECT_EQ(zip.Room(ripper::mkMidi), 65535u - 3);
  EXPECT_EQ(zip.Room(ripper::mkPng), 65535u - 4);  // its own folder yet to come
}
