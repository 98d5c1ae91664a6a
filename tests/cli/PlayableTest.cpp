#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "cli/CliFixture.h"
#include "cli/CliRun.h"
#include "render/Codecs.h"
#include "zip/LumZip.h"

using namespace testing_support;

namespace {

// Three notes, half a second at 120 beats a minute.
std::string Midi() {
  const std::string track = std::string("\x00\x90\x3C\x64\x60\x80\x3C\x40", 8) + std::string("\x00\xFF\x2F\x00", 4);
  return std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk" + std::string("\x00\x00\x00", 3) +
         static_cast<char>(track.size()) + track;
}

// The AMR magic and frames of a reserved type only: nothing decodes.
std::string DeadAmr() { return "#!AMR\n" + std::string(8, '\x4C'); }

std::string Game() {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Tune\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "a.mid", .Data = Midi()});
  a.Entries.push_back({.Name = "b.amr", .Data = DeadAmr()});
  return BuildZip(a);
}

// The entries of the archive at Path, with "/" between folders.
std::vector<std::string> EntryNames(const std::string& Path) {
  zip::TLumZip archive;
  archive.Open(Path);
  std::vector<std::string> names;
  for (int i = 0; i < archive.Entries().Count(); ++i) {
    std::string name = archive.Entries()[i].CentralRecord.FileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    names.push_back(name);
  }
  return names;
}

int Count(const std::string& Text, const std::string& What) {
  int n = 0;
  for (size_t p = 0; (p = Text.find(What, p)) != std::string::npos; p += What.size()) ++n;
  return n;
}

struct PlayableTest : TCliFixture {
  // The Windows build plays no MIDI; its tiles say so instead.
  const bool Renders = render::KindsNotRendered().empty();

  // Quiet unless Out is asked for.
  int Rip(std::vector<std::string> Args, const char* Command = "rip", std::string* Out = nullptr) {
    // The signature rules rip the AMR piece that the scan by structure rejects.
    Args.insert(Args.begin(), {Command, "--signature", "-k", "midi,amr"});
    if (!Out) Args.insert(Args.begin() + 1, "-q");
    Args.push_back(Put("g.jar", Game()));
    const TResult r = Cli(Args);
    if (Out) *Out = r.Out;
    return r.Status;
  }
};

const std::string Base = "Acme - Tune - 1.0";
const std::string Copy = "Playable/" + Base + " - File 01.mid.ogg";

TEST_F(PlayableTest, TheGalleryPlaysItsCopyAndSaysWhatDoesNotDecode) {
  ASSERT_EQ(Rip({"--gallery", "-o", Path("out")}), 0);
  const auto tree = Tree(Path("out") + "/" + Base);
  const std::string page = tree.at("index.html");
  EXPECT_EQ(Count(page, "AMR not decoded"), 1);
  if (Renders) {
    ASSERT_EQ(tree.count(Copy), 1u);
    EXPECT_EQ(tree.at(Copy).substr(0, 4), "OggS");
    EXPECT_EQ(Count(page, "<audio"), 1);
    EXPECT_NE(page.find("src=\"Playable/Acme%20-%20Tune%20-%201.0%20-%20File%2001.mid.ogg\""), std::string::npos);
    EXPECT_EQ(Count(page, "<svg class=\"wave\""), 1);
  } else {
    EXPECT_EQ(Count(page, "<audio"), 0);
    EXPECT_EQ(Count(page, "MIDI not decoded"), 1);
    EXPECT_EQ(Count(page, "not decoded by this build"), 1);
  }
  EXPECT_NE(page.find("not decoded: no whole AMR frame"), std::string::npos);
  EXPECT_EQ(tree.size(), Renders ? 4u : 3u);  // the page, the two pieces, the copy
}

TEST_F(PlayableTest, CopiesGoToTheirOwnFolderBesideTheOthersOrIntoTheNewArchive) {
  ASSERT_EQ(Rip({"--playable", "-o", Path("out")}), 0);
  const auto tree = Tree(Path("out") + "/" + Base);
  EXPECT_EQ(tree.count(Copy), Renders ? 1u : 0u);
  EXPECT_EQ(tree.count("index.html"), 0u);

  ASSERT_EQ(Rip({"--playable", "-z", Path("new.zip")}), 0);
  const std::vector<std::string> entries = EntryNames(Dir.File("new.zip"));
  EXPECT_EQ(std::count(entries.begin(), entries.end(), Base + "/" + Copy), Renders ? 1 : 0);
}

// list names the copy of every sound that browsers do not play, where rip --playable puts it
// when the sound decodes.
TEST_F(PlayableTest, ListShowsTheCopiesWhereTheRipPutsThem) {
  std::string listed;
  ASSERT_EQ(Rip({"--playable", "-o", Path("out")}, "list", &listed), 0);
  std::vector<std::string> copies;
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("playable\t", 0) == 0) copies.push_back(line.substr(line.rfind('\t') + 1));
  const std::string folder = Dir.File("out") + "\\" + Base + "\\Playable\\" + Base;
  EXPECT_EQ(copies, (std::vector<std::string>{NativePath(folder + " - File 01.mid.ogg"),
                                              NativePath(folder + " - File 01.amr.ogg")}));
  ASSERT_EQ(Rip({"--playable", "-o", Path("out")}), 0);
  const auto made = Tree(Path("out") + "/" + Base + "/Playable");
  EXPECT_EQ(made.size(), Renders ? 1u : 0u);  // the MIDI's: the AMR does not decode
  EXPECT_EQ(made.count(Base + " - File 01.mid.ogg"), Renders ? 1u : 0u);
}

TEST_F(PlayableTest, AGalleryOfANewArchiveHasItsCopiesBesideIt) {
  ASSERT_EQ(Rip({"--gallery", "-z", Path("new.zip")}), 0);
  const std::vector<std::string> entries = EntryNames(Dir.File("new.zip"));
  // The pieces only (and their folders): copies in the archive are --playable's.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.back() != '/'; }), 2);
  const auto beside = Tree(Path("new"));
  EXPECT_EQ(beside.count(Copy), Renders ? 1u : 0u);
  const std::string page = Read("new.html");
  EXPECT_EQ(page.find("src=\"new/Playable/") != std::string::npos, Renders);
}

}  // namespace
