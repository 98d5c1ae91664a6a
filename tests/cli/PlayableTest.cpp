#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

  // By the signature rules unless --exact is given; quiet unless Out is asked for.
  int Rip(std::vector<std::string> Args, const char* Command = "rip", std::string* Out = nullptr) {
    // The signature rules rip the AMR piece that the scan by structure rejects.
    if (std::find(Args.begin(), Args.end(), "--exact") == Args.end()) Args.insert(Args.begin(), "--signature");
    Args.insert(Args.begin(), {Command, "-k", "midi,amr"});
    if (!Out) Args.insert(Args.begin() + 1, "-q");
    Args.push_back(Put("g.jar", Game()));
    const TResult r = Cli(Args);
    if (Out) *Out = r.Out;
    return r.Status;
  }
};

const std::string Base = "Acme - Tune - 1.0";
const std::string Copy = "Playable/" + Base + " - File 01.mid.ogg";
const std::string CopyLink = "src=\"Playable/Acme%20-%20Tune%20-%201.0%20-%20File%2001.mid.ogg\"";
// What stands in for an earlier run's copy, to tell it from one made anew.
const std::string Earlier = "OggS of an earlier run";

TEST_F(PlayableTest, TheGalleryPlaysItsCopyAndSaysWhatDoesNotDecode) {
  ASSERT_EQ(Rip({"--gallery", "-o", Path("out")}), 0);
  const auto tree = Tree(Path("out") + "/" + Base);
  const std::string page = tree.at("index.html");
  EXPECT_EQ(Count(page, "AMR not decoded"), 1);
  if (Renders) {
    ASSERT_EQ(tree.count(Copy), 1u);
    EXPECT_EQ(tree.at(Copy).substr(0, 4), "OggS");
    EXPECT_EQ(Count(page, "<audio"), 1);
    EXPECT_NE(page.find(CopyLink), std::string::npos);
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

// A piece found present on a re-run plays through its copy: the earlier one where it stands, a
// new one where it went.
TEST_F(PlayableTest, APiecePresentOnAReRunKeepsItsCopyOrGetsOne) {
  if (!Renders) GTEST_SKIP() << "this build renders no MIDI";
  const std::string copy = "out/" + Base + "/" + Copy;
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "copy kept" : "copy gone");
    ASSERT_EQ(Rip({"--exact", "--gallery", "-o", Path("out")}), 0);
    if (kept)
      Put(copy, Earlier);
    else
      std::filesystem::remove(Path(copy));
    std::string out;
    ASSERT_EQ(Rip({"--exact", "--gallery", "-o", Path("out")}, "rip", &out), 0);
    EXPECT_NE(out.find("1 already there"), std::string::npos) << out;
    const auto tree = Tree(Path("out/" + Base));
    ASSERT_EQ(tree.count(Copy), 1u);
    EXPECT_EQ(tree.at(Copy) == Earlier, kept);
    EXPECT_EQ(tree.at(Copy).substr(0, 4), "OggS");
    EXPECT_EQ(tree.count("Midi's/" + Base + " - File 02.mid"), 0u);  // the piece itself is not written again
    EXPECT_NE(tree.at("index.html").find(CopyLink), std::string::npos);
  }
}

// A piece whose planned name is taken by its commit takes the next number, and its copy goes
// under the name the piece got, as list foresees and --json and the page say: never beside
// another piece's name, nor over a file that stands where it would go.
TEST_F(PlayableTest, ACopyIsNamedAfterTheNameItsPieceGets) {
  if (!Renders) GTEST_SKIP() << "this build renders no MIDI";
  const std::string folder = "out/" + Base + "/", first = Base + " - File 01.mid";
  const std::string second = Base + " - File 02.mid";
  const std::pair<std::string, std::string> piece{"Midi's/" + first, "MThd of an earlier run"},
      copy{"Playable/" + first + ".ogg", Earlier};
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> There;  // below the game's folder, and their bytes
  } cases[] = {
      {"an earlier rip's piece and copy", {piece, copy}},
      {"an earlier rip's piece alone", {piece}},
      {"a copy without its piece", {copy}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(Path("out"));
    for (const auto& [name, bytes] : c.There) Put(folder + name, bytes);
    std::string listed, out;
    ASSERT_EQ(Rip({"--playable", "-o", Path("out")}, "list", &listed), 0);
    EXPECT_NE(listed.find(NativePath(Dir.File(folder + "Playable/" + second + ".ogg"))), std::string::npos) << listed;
    ASSERT_EQ(Rip({"--playable", "--gallery", "--json", "-o", Path("out")}, "rip", &out), 0);
    EXPECT_NE(out.find(second + ".ogg\""), std::string::npos) << out;
    EXPECT_EQ(out.find(first + ".ogg"), std::string::npos) << out;
    const auto tree = Tree(Path(folder));
    EXPECT_EQ(tree.at("Midi's/" + second), Midi());
    EXPECT_EQ(tree.at("Playable/" + second + ".ogg").substr(0, 4), "OggS");
    for (const auto& [name, bytes] : c.There) EXPECT_EQ(tree.at(name), bytes);
    const std::string page = tree.at("index.html");
    EXPECT_NE(page.find("src=\"Playable/Acme%20-%20Tune%20-%201.0%20-%20File%2002.mid.ogg\""), std::string::npos);
    EXPECT_EQ(Count(page, "<svg class=\"wave\""), 1);
  }
}

// The pages written again from a catalogue, and those of archives that it holds unchanged, play
// their sounds as rip --gallery does: through the copies the rip made, and new ones where they
// are missing, beside the pieces or beside the new archive.
TEST_F(PlayableTest, PagesFromTheCatalogueHaveTheirPlayers) {
  if (!Renders) GTEST_SKIP() << "this build renders no MIDI";
  struct TCase {
    const char* Name;
    std::vector<std::string> Output;
    std::string Page, Copies;  // below the test's folder
    std::string Link;
    bool Unchanged;  // written by rip --gallery of an archive the catalogue holds unchanged, not by gallery
  } cases[] = {
      {"folder", {"-o", Path("out")}, "out/" + Base + "/index.html", "out/" + Base + "/Playable", CopyLink, false},
      {"new archive", {"-z", Path("new.zip")}, "new.html", "new/Playable",
       "src=\"new/Playable/Acme%20-%20Tune%20-%201.0%20-%20File%2001.mid.ogg\"", false},
      {"unchanged", {"-o", Path("again")}, "again/" + Base + "/index.html", "again/" + Base + "/Playable", CopyLink,
       true},
  };
  const std::string copy = Base + " - File 01.mid.ogg";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string db = Path(std::string(c.Name) + ".db");
    std::vector<std::string> rip = c.Output;
    rip.insert(rip.end(), {"--catalogue", db});
    ASSERT_EQ(Rip(rip), 0);  // no gallery yet: no copies
    ASSERT_EQ(Tree(Path(c.Copies)).size(), 0u);
    const auto pages = [&] {
      if (c.Unchanged) {
        std::vector<std::string> again = rip;
        again.push_back("--gallery");
        std::string out;
        EXPECT_EQ(Rip(again, "rip", &out), 0);
        EXPECT_NE(out.find("unchanged"), std::string::npos) << out;
      } else {
        EXPECT_EQ(Cli({"gallery", db}).Status, 0);
      }
      return Read(c.Page);
    };
    const std::string page = pages();
    EXPECT_EQ(Count(page, "<audio"), 1);
    EXPECT_NE(page.find(c.Link), std::string::npos) << page;
    EXPECT_EQ(Count(page, "<svg class=\"wave\""), 1);
    EXPECT_EQ(Count(page, "AMR not decoded"), 1);
    const auto copies = Tree(Path(c.Copies));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.at(copy).substr(0, 4), "OggS");
    // The rip made no copy, so the catalogue records none: a file of its name may be another's.
    // Written again, the page plays a copy made again in its place, and says so where none can be.
    Put(c.Copies + "/" + copy, Earlier);
    EXPECT_NE(pages().find(c.Link), std::string::npos);
    EXPECT_EQ(Tree(Path(c.Copies)).at(copy).substr(0, 4), "OggS");
    std::filesystem::remove(Path(c.Copies + "/" + copy));
    std::filesystem::create_directory(Path(c.Copies + "/" + copy));
    const std::string refused = pages();
    EXPECT_EQ(Count(refused, "<audio"), 0);
    EXPECT_NE(refused.find("no copy to play: cannot "), std::string::npos) << refused;
  }
}

}  // namespace
