/*
 * Checks the HTML pages that a rip with --gallery leaves beside its pieces. Two tests call the
 * escaping functions directly on tables of input and expected output. The others build small zip
 * archives in memory, put them in the fixture's folder, run the command on them, then read the
 * written pages back and look for exact pieces of markup. A change to the attribute order, spacing
 * or escaping of the pages therefore shows up here as a changed count. Exit status and output text
 * are checked along with the pages where a run fails partly or reports where the gallery is.
 */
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
#include "cli/Html.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct TCase {
  const char* In;
  const char* Out;
};

// Matches do not overlap, as the search resumes after the end of each one. What must not be empty:
// an empty match would never move p on.
int Count(const std::string& Text, const std::string& What) {
  int n = 0;
  for (size_t p = 0; (p = Text.find(What, p)) != std::string::npos; p += What.size()) ++n;
  return n;
}

// An archive that gives three pieces by signature: two PNGs in one entry and a WAV in another. The
// counts of 3, 6 and 7 in the tests below rest on this. Vendor, name and version in the manifest
// decide the output folder, so two calls with the same arguments share one.
std::string Game(const std::string& Name, const std::string& Version = "1.0") {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: " + Name + "\nMIDlet-Vendor: Acme\nMIDlet-Version: " + Version + "\n"});
  // The second signature starts at 4 + 40 = 44, the offset the page has to show. The angle
  // brackets in the name make it need escaping.
  a.Entries.push_back({.Name = "res/<pics>.bin", .Data = "\x89PNG" + std::string(40, 'p') + "\x89PNG" + std::string(9, 'q')});
  a.Entries.push_back({.Name = "snd/a.wav", .Data = "RIFF" + std::string(30, 'w')});
  return BuildZip(a);
}

struct GalleryTest : TCliFixture {
  // A rip with --gallery, by the signature rules unless --exact is given, of PNG and WAV unless the
  // arguments say otherwise; quiet unless Out is asked for.
  int Rip(std::vector<std::string> Args, std::string* Err = nullptr, std::string* Out = nullptr) {
    // Each insertion goes to the front, so the command line is built backwards and "rip" has to be
    // put in last. Rip({"-o", X, game}) runs as: rip --gallery -q --signature -k png,wav -o X
    // game.
    if (std::find(Args.begin(), Args.end(), "-k") == Args.end()) Args.insert(Args.begin(), {"-k", "png,wav"});
    if (std::find(Args.begin(), Args.end(), "--exact") == Args.end()) Args.insert(Args.begin(), "--signature");
    if (!Out) Args.insert(Args.begin(), "-q");
    Args.insert(Args.begin(), {"rip", "--gallery"});
    const TResult r = Cli(Args);
    if (Err) *Err = r.Err;
    if (Out) *Out = r.Out;
    return r.Status;
  }
};

}  // namespace

TEST(HtmlTest, NamesAsPageText) {
  // Bytes that form valid UTF-8 become one reference per character; a byte that does not is read
  // alone as Windows-1252. Control characters, and 81, which that code page leaves undefined, come
  // out as the replacement character FFFD.
  const TCase cases[] = {
      {"plain name.png", "plain name.png"},
      {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "Caf&#xE9; &#x20AC; &#x1F3B5;"},  // UTF-8
      {"Caf\xE9", "Caf&#xE9;"},                                                      // Latin-1
      {"\x80 \x9F \xC3", "&#x20AC; &#x178; &#xC3;"},  // Windows-1252, a sequence cut short among it
      {"\xC0\xAF", "&#xC0;&#xAF;"},                    // an overlong form is no UTF-8
      {"tab\there\x7F\x81", "tab&#xFFFD;here&#xFFFD;&#xFFFD;"},
  };
  for (const TCase& c : cases) EXPECT_EQ(cli::HtmlText(c.In), c.Out) << c.In;
}

TEST(HtmlTest, PathsAsLinks) {
  // Each backslash turns into a slash, doubled ones included, and the other bytes outside letters,
  // digits and .~_- are percent-encoded one by one, without decoding them first.
  const TCase cases[] = {
      {"Png's\\a b - File 01.png", "Png%27s/a%20b%20-%20File%2001.png"},
      {"50% #1?\"&;=+:@.~_-", "50%25%20%231%3F%22%26%3B%3D%2B%3A%40.~_-"},
      {"a\\\\b\\", "a//b/"},
      {"Caf\xE9\\Caf\xC3\xA9", "Caf%E9/Caf%C3%A9"},  // the bytes as the file system holds them
  };
  for (const TCase& c : cases) EXPECT_EQ(cli::HtmlLink(c.In), c.Out) << c.In;
}

TEST_F(GalleryTest, OneGameOnePageAtTheTopOfItsFolder) {
  const std::string game = Put("g.jar", Game("Space Run"));
  ASSERT_EQ(Rip({"-o", Path("out"), game}), 0);
  const std::string base = "Acme - Space Run - 1.0";
  const std::string page = Read("out\\" + base + "\\index.html");
  EXPECT_EQ(Count(page, "<figure"), 3);
  // The prefix stops inside the number, so it matches both File 01 and File 02.
  EXPECT_EQ(Count(page, "<img src=\"Png%27s/Acme%20-%20Space%20Run%20-%201.0%20-%20File%200"), 2);
  EXPECT_EQ(Count(page, "<audio controls preload=\"metadata\" src=\"Wav%27s/"), 1);
  // Where each piece came from, the entry's name escaped.
  EXPECT_EQ(Count(page, "res/&lt;pics&gt;.bin @ 0<"), 1);
  // The closing < ends the offset, so that a longer number starting with the same digits would not
  // match.
  EXPECT_EQ(Count(page, "res/&lt;pics&gt;.bin @ 44<"), 1);
  EXPECT_EQ(Count(page, "snd/a.wav @ 0<"), 1);
  EXPECT_NE(page.find("<h2 id=\"g1-png\">PNG <small>2</small></h2>"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("out/index.html")));  // one game: no index
}

TEST_F(GalleryTest, SeveralGamesGetAnIndexAndGamesOfOneFolderShareAPage) {
  const std::string a = Put("a.jar", Game("Alpha")), b = Put("b.jar", Game("Beta 100%")), c = Put("c.jar", Game("Alpha"));
  std::string err, out;
  ASSERT_EQ(Rip({"-j", "3", "-o", Path("out"), a, b, c}, &err, &out), 0) << err;
  // Takes the last line of the output: the search starts before the final newline and finds the
  // one that ends the line above. With a single line it finds nothing, and npos + 1 wraps to 0,
  // the whole text.
  EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "Gallery: " + Path("out\\index.html") + "\n");
  const std::string index = Read("out\\index.html");
  EXPECT_EQ(Count(index, "<a href=\"Acme%20-%20Alpha%20-%201.0/index.html\">"), 2);  // one row per game
  EXPECT_EQ(Count(index, "<a href=\"Acme%20-%20Beta%20100%25%20-%201.0/index.html\">"), 1);
  // Each game's pieces, and a title's over its games: Alpha's two and Beta's one.
  EXPECT_EQ(Count(index, "3 <small>wav 1, png 2</small>"), 4);
  // Alpha's title row adds up its two games, 2 x 3 pieces.
  EXPECT_EQ(Count(index, "6 <small>wav 2, png 4</small>"), 1);
  const std::string alpha = Read("out\\Acme - Alpha - 1.0\\index.html");
  EXPECT_EQ(Count(alpha, "<section class=\"game\""), 2);  // both games that went there, in input order
  // Three workers may finish in another order; the page must still follow the arguments.
  EXPECT_LT(alpha.find("a.jar"), alpha.find("c.jar"));
  EXPECT_EQ(Count(alpha, "<img src=\"Png%27s/Acme%20-%20Alpha%20-%201.0%20-%20File%2004.png\""), 1);  // numbers run on
}

TEST_F(GalleryTest, TheIndexCountsOneTitleInTheSingular) {
  const std::string a = Put("a.jar", Game("Alpha")), b = Put("b.jar", Game("Alpha", "2.0"));
  std::string err;
  ASSERT_EQ(Rip({"-o", Path("out"), a, b}, &err), 0) << err;
  // Two versions of one name are one title but two games, with 3 pieces each.
  EXPECT_EQ(Count(Read("out\\index.html"), "<span id=\"shown\">1</span> of 1 title, 2 games, 6 pieces</p>"), 1);
}

TEST_F(GalleryTest, WithNewArchivesThePageGoesBesideEachAndReadsNothingFromIt) {
  const std::string game = Put("g.jar", Game("Space Run"));
  ASSERT_EQ(Rip({"-z", Path("pieces.zip"), game}), 0);
  const std::string page = Read("pieces.html");
  EXPECT_EQ(Count(page, "<figure"), 3);
  // A browser cannot load a picture or sound from inside a zip, so the page only links to the
  // archive.
  EXPECT_EQ(Count(page, "<img"), 0);
  EXPECT_EQ(Count(page, "<audio"), 0);
  EXPECT_EQ(Count(page, "href=\"pieces.zip\""), 7);  // the archive's row, and a box and a name per piece
  EXPECT_NE(page.find("title=\"Acme - Space Run - 1.0/Png&#39;s/Acme - Space Run - 1.0 - File 02.png\""), std::string::npos);
}

TEST_F(GalleryTest, APageThatCannotBeWrittenFailsTheRunAndKeepsThePieces) {
  const std::string game = Put("g.jar", Game("Space Run"));
  fs::create_directories(Path("out/Acme - Space Run - 1.0/index.html"));  // a folder in the page's place
  std::string err;
  EXPECT_EQ(Rip({"-o", Path("out"), game}, &err), 1);
  EXPECT_NE(err.find("index.html"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(Path("out/Acme - Space Run - 1.0/Wav's/Acme - Space Run - 1.0 - File 01.wav")));
}

TEST_F(GalleryTest, ARipThatFindsNothingStillHasItsPage) {
  const std::string game = Put("g.jar", Game("Space Run"));
  ASSERT_EQ(Rip({"-k", "gif", "-o", Path("out"), game}), 0);
  const std::string page = Read("out\\Acme - Space Run - 1.0\\index.html");
  EXPECT_NE(page.find("<tr><th>Pieces</th><td>0</td></tr>"), std::string::npos);
  EXPECT_EQ(Count(page, "<figure"), 0);
}

TEST_F(GalleryTest, AGameThatFailedBeforeItsFirstPieceHasNoPage) {
  const std::string good = Put("good.jar", Game("Good")), missing = Path("missing.jar");
  std::string err, out;
  EXPECT_EQ(Rip({"-o", Path("out"), missing, good}, &err, &out), 1);
  EXPECT_NE(err.find(missing), std::string::npos) << err;
  EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1),
            "Gallery: " + Path("out\\Acme - Good - 1.0\\index.html") + "\n");
  EXPECT_FALSE(fs::exists(Path("out/index.html")));  // one page: no index
  // The missing game must not leave an empty folder behind either.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("out")), fs::directory_iterator()), 1);
}

TEST_F(GalleryTest, ThePageNamesTheEntriesThatDidNotComeOutWhole) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Space Run\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  // Stored without compression, so that its bytes can be found and altered in the finished zip.
  a.Entries.push_back({.Name = "res/<bad>.bin", .Data = "\x89PNG" + std::string(60, 'c'), .Method = 0});
  std::string zip = BuildZip(a);
  // Changing one byte in place keeps the sizes and offsets in the zip valid, leaving the CRC as
  // the only mismatch.
  zip[zip.find(std::string(60, 'c')) + 10] = 'C';  // the stored bytes no longer give the recorded CRC
  const std::string game = Put("g.jar", zip);
  std::string err;
  EXPECT_EQ(Rip({"-o", Path("out"), game}, &err), 1);
  const std::string page = Read("out\\Acme - Space Run - 1.0\\index.html");
  EXPECT_NE(page.find("<tr><th>Damaged</th><td><span class=\"error\">res/&lt;bad&gt;.bin: CRC-32 mismatch ("),
            std::string::npos);
  EXPECT_EQ(Count(page, "<figure"), 1);  // its piece is on the page all the same
}

// A re-run writes nothing new, and its page still shows every piece: those already there.
TEST_F(GalleryTest, ARerunsPageShowsThePiecesAlreadyThere) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Song\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "a.bin", .Data = Midi("one") + Midi("two")});
  const std::string game = Put("g.jar", BuildZip(a));
  ASSERT_EQ(Rip({"--exact", "-k", "midi", "-o", Path("out"), game}), 0);
  const std::string page = Read("out\\Acme - Song - 1.0\\index.html");
  ASSERT_EQ(Count(page, "<figure"), 2);
  std::string out;
  // Asking for the output also drops -q, without which the summary could not be searched.
  ASSERT_EQ(Rip({"--exact", "-k", "midi", "-o", Path("out"), game}, nullptr, &out), 0);
  EXPECT_NE(out.find("2 already there"), std::string::npos) << out;
  EXPECT_EQ(Count(Read("out\\Acme - Song - 1.0\\index.html"), "<figure"), 2);
}

// A rejected piece is counted on the page but is no failure: the run still returns 0. The chunk's
// start is built with an explicit length of 8, as its leading zero bytes would otherwise end the
// string at once.
TEST_F(GalleryTest, ThePageOfTheRipByStructureCountsWhatFailedItsChecks) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Space Run\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  // A PNG signature and header chunk whose CRC is wrong.
  a.Entries.push_back({.Name = "a.bin", .Data = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8) +
                                                std::string(13, '\x01') + "BADC" + std::string(40, 'z')});
  const std::string game = Put("g.jar", BuildZip(a));
  ASSERT_EQ(Rip({"--exact", "-k", "png", "-o", Path("out"), game}), 0);
  const std::string page = Read("out\\Acme - Space Run - 1.0\\index.html");
  EXPECT_NE(page.find("<tr><th>Pieces</th><td>0</td></tr><tr><th>Rejected</th><td>png 1</td></tr>"), std::string::npos);
}
