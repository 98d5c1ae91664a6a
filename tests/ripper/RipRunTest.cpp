#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "ScriptedFrontEnd.h"
#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "ripper/RipRun.h"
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

// Every file under Root, by its path relative to Root (with "/"), with its bytes.
std::map<std::string, std::string> Tree(const std::string& Root) {
  std::map<std::string, std::string> files;
  const fs::path root(Root);
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    files[fs::relative(item.path(), root).generic_string()] = ReadFileBytes(WindowsPath(item.path().string()));
  }
  return files;
}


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
  std::map<std::string, std::string> Output() { return fs::exists(NativePath(Out)) ? Tree(NativePath(Out)) : decltype(Tree("")){}; }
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
