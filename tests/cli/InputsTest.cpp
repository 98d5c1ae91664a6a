/*
 * Runs subcommands on many kinds of input and checks the status, the error text and the report.
 * Each test puts files in the fixture's folder, hands their paths to Cli and compares the result's
 * Status, Err and Out. Status 1 goes with an input that could not be used, even when others were
 * ripped, and 2 with a command line that is refused. Archives come from PngGame, which yields one
 * piece under --signature, so a ripped archive reports "1 piece (png 1)" after its path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "cli/CliFixture.h"
#include "cli/CliRun.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The manifest decides the output name: PngGame("A") is ripped as "Acme - A - 1.0". The entry
// a.bin has the first four bytes of a PNG and then filler, no whole image, so tests that count on
// its piece pass --signature.
std::string PngGame(const std::string& Name) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: " + Name + "\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "a.bin", .Data = "\x89PNG" + std::string(20, 'p')});
  return BuildZip(a);
}

struct InputsTest : TCliFixture {};

}  // namespace

// Files of other archivers, named .jar: each subcommand says what the file is.
TEST_F(InputsTest, OtherArchiversFilesAreNamedAsSuch) {
  const struct {
    const char* File;
    // Built with explicit lengths, because the signatures hold NUL bytes at which a plain literal
    // would be cut. The tar case is 257 + 8 + 247 = 512 bytes with "ustar" at offset 257;
    // short.jar has that word at offset 0 and must not pass for a tar.
    std::string Bytes;
    const char* Said;
  } cases[] = {
      {"r.jar", std::string("Rar!\x1A\x07\x01\x00", 8) + std::string(30, 'r'), "'r.jar' is a RAR archive, not a ZIP archive"},
      {"s.jar", std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + std::string(30, 's'), "'s.jar' is a 7z archive, not a ZIP archive"},
      {"g.jar", std::string("\x1F\x8B\x08\x00", 4) + std::string(30, 'g'), "'g.jar' is a gzip archive, not a ZIP archive"},
      {"t.jar", std::string(257, 'n') + std::string("ustar\0" "00", 8) + std::string(247, '\0'),
       "'t.jar' is a tar archive, not a ZIP archive"},
      {"short.jar", "ustar", "not a ZIP archive"},
      {"text.jar", "just some text", "not a ZIP archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string file = Put(c.File, c.Bytes);
    for (const char* sub : {"info", "list", "test", "rip"}) {
      const TResult r = Cli({sub, file});
      EXPECT_EQ(r.Status, 1) << sub;
      // The whole of Err is compared, so a second message for the same file would fail too.
      EXPECT_EQ(r.Err, file + ": " + c.Said + "\n") << sub;
    }
  }
}

#ifndef _WIN32
// A FIFO, a device or a socket is never opened: a FIFO would block for ever, a device never end.
TEST_F(InputsTest, SpecialFilesAreRefusedBeforeTheyAreOpened) {
  ASSERT_EQ(mkfifo(Path("pipe.jar").c_str(), 0600), 0);
  const struct {
    std::string File;
    std::string Said;
  } cases[] = {
      {Path("pipe.jar"), "'pipe.jar' is a FIFO, not a regular file"},
      {"/dev/null", "'null' is a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    // Only rip gets an output folder; the check after the loops shows that a refused input does
    // not even create it.
    for (const std::vector<std::string>& sub : {std::vector<std::string>{"info"}, {"list"}, {"test"}, {"rip", "-o", Path("out")}}) {
      std::vector<std::string> args = sub;
      args.push_back(c.File);
      const TResult r = Cli(args);
      SCOPED_TRACE(sub[0] + " " + c.File);
      EXPECT_EQ(r.Status, 1);
      EXPECT_NE(r.Err.find(c.File + ": " + c.Said + "\n"), std::string::npos) << r.Err;
    }
  }
  EXPECT_FALSE(fs::exists(Path("out")));
}
#endif

TEST_F(InputsTest, AFolderWithoutArchivesIsNamed) {
  // The folder has a subfolder and a file, so it is the lack of a .jar that counts, not the lack
  // of content.
  fs::create_directories(Path("empty/sub"));
  Put("empty/notes.txt", "no archive here");
  Put("games/a.jar", PngGame("A"));
  const TResult r = Cli({"rip", "--signature", "-o", Path("out"), Path("empty"), Path("games")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, Path("empty") + ": no .jar archive in this folder\n");
  EXPECT_NE(r.Out.find("a.jar: 1 piece (png 1)\n"), std::string::npos) << r.Out;  // the others are still ripped
}

// Files and folders (given with or without a separator at the end) come in the order given, each
// folder's finds, under folders too, in the order of their paths.
TEST_F(InputsTest, ArchivesComeInTheOrderOfTheInputsAndOfTheirPaths) {
  const std::string sep(1, fs::path::preferred_separator);
  // Gives the path as the report prints it: one separator after the folder, even for "dir" passed
  // with its own, and the platform's separator further down.
  const auto under = [&](const std::string& Folder, std::string Rest) {
    for (char& c : Rest)
      if (c == '/') c = sep[0];
    return Path(Folder) + sep + Rest;
  };
  for (const char* name : {"one.jar", "two.jar", "dir/b.jar", "dir/a b.jar", "dir/a/c.jar", "other/x.jar"})
    Put(name, PngGame(name));
  const TResult r = Cli({"rip", "--signature", "-o", Path("out"), Path("one.jar"), Path("dir") + sep, Path("two.jar"),
                         Path("other")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::string sources;
  // Whole paths are compared as text: a space sorts before either separator, so "dir/a b.jar"
  // precedes "dir/a/c.jar", and "dir/b.jar" follows both. Comparing folder by folder would put "a"
  // before "a b.jar".
  for (const std::string& source : {Path("one.jar"), under("dir", "a b.jar"), under("dir", "a/c.jar"),
                                    under("dir", "b.jar"), Path("two.jar"), under("other", "x.jar")})
    sources += source + ": 1 piece (png 1)\n";
  EXPECT_EQ(r.Out, sources);
}

// -z makes the folders it needs; several games need a folder, not one archive's name.
TEST_F(InputsTest, ZipOutputMakesItsFoldersAndSeveralGamesWantAFolder) {
  const std::string a = Put("a.jar", PngGame("A")), b = Put("b.jar", PngGame("B"));
  // Without a .zip ending the -z path is a folder that gets an archive for each game.
  TResult r = Cli({"rip", "--signature", "-q", "-z", Path("new/dir"), a, b});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::exists(Path("new/dir/Acme - A - 1.0.zip")));
  EXPECT_TRUE(fs::exists(Path("new/dir/Acme - B - 1.0.zip")));
  r = Cli({"rip", "--signature", "-q", "-z", Path("deep/er/one.zip"), a});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::is_regular_file(Path("deep/er/one.zip")));

  // The second spelling shows that the ending counts in either case.
  for (const char* name : {"both.zip", "Both.ZIP"}) {
    r = Cli({"rip", "-q", "-z", Path(name), a, b});
    EXPECT_EQ(r.Status, 2) << name;
    EXPECT_NE(r.Err.find("names one archive, but there are 2 games"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path(name)));
  }
}
