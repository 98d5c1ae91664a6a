#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "cli/Cli.h"
#include "cli/Json.h"
#include "Version.h"
#include "cli/Kinds.h"
#include "zip/LumZip.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct TResult {
  int Status;
  std::string Out, Err;
};

TResult Cli(std::vector<std::string> Args) {
  Args.insert(Args.begin(), "voxlet-cli");
  std::vector<const char*> argv;
  for (const auto& a : Args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}


std::string Game(const std::string& Vendor, const std::string& Name, int Variant) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: " + Name + "\nMIDlet-Vendor: " + Vendor +
                               "\nMIDlet-Version: 1.0\n"});
  std::string media = "\x89PNG" + std::string(40 + Variant, 'p') + "MThd" + std::string(20, 'm') +
                      std::string("\xFF\x2F\x00", 3) + "tail" + "#!AMR\n" + std::string(10 + Variant, 'a');
  a.Entries.push_back({.Name = "res/media.bin", .Data = media, .Method = static_cast<std::uint16_t>(Variant % 2 ? 8 : 12)});
  a.Entries.push_back({.Name = "res/more.bin", .Data = "\x89PNG" + std::string(Variant, 'q'), .Method = 0});
  return BuildZip(a);
}

std::map<std::string, std::string> Tree(const std::string& Root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(Root)) return files;
  for (const auto& item : fs::recursive_directory_iterator(Root))
    if (item.is_regular_file())
      files[fs::relative(item.path(), Root).generic_string()] = ReadFileBytes(WindowsPath(item.path().string()));
  return files;
}

struct CliTest : ::testing::Test {
  TTempFolder Dir;
  std::string Path(const std::string& Name) { return NativePath(Dir.File(Name)); }
  std::string Put(const std::string& Name, const std::string& Bytes) {
    fs::create_directories(fs::path(Path(Name)).parent_path());
    WriteFileBytes(Dir.File(Name), Bytes);
    return Path(Name);
  }
};

}  // namespace

TEST_F(CliTest, InfoPrintsEachDescriptor) {
  const std::string game = Put("space.jar", Game("Acme", "Space Run", 1));
  const std::string missing = Path("missing.jar");
  const TResult r = Cli({"info", game, missing});
  EXPECT_EQ(r.Status, 1);  // the missing one
  EXPECT_EQ(r.Out, "File: " + game + "\nName: Space Run\nVendor: Acme\nVersion: 1.0\nSize: " +
                       std::to_string(fs::file_size(game)) + "\nEntries: 3\n\nFile: " + missing +
                       "\nName: \nVendor: \nVersion: \nSize: 0\nEntries: 0\n");
  EXPECT_EQ(Cli({"info", game}).Status, 0);
}

TEST_F(CliTest, ListShowsWhatARipWouldWriteAndWritesNothing) {
  const std::string game = Put("space.jar", Game("Acme", "Space Run", 2));
  const TResult r = Cli({"list", "-k", "png,midi", game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  const std::string base = "Acme - Space Run - 1.0";
  // Kind order within an entry; lengths as cut, before any trim.
  EXPECT_EQ(r.Out, "midi\tres/media.bin\t46\t49\t" + base + "\\Midi's\\" + base + " - File 01.mid\n" +
                       "png\tres/media.bin\t0\t95\t" + base + "\\Png's\\" + base + " - File 01.png\n" +
                       "png\tres/more.bin\t0\t6\t" + base + "\\Png's\\" + base + " - File 02.png\n");
  EXPECT_EQ(Tree(NativePath(Dir.Path())).size(), 1u);  // only the archive
}

TEST_F(CliTest, RipIntoAFolderAndBesideTheSource) {
  const std::string game = Put("games/space.jar", Game("Acme", "Space Run", 3));
  const std::string base = "Acme - Space Run - 1.0";
  const std::map<std::string, std::string> expected = {
      {base + "/Png's/" + base + " - File 01.png", "\x89PNG" + std::string(43, 'p') + "MThd" + std::string(20, 'm') +
                                                       std::string("\xFF\x2F\x00", 3) + "tail" + "#!AMR\n" +
                                                       std::string(13, 'a')},
      {base + "/Png's/" + base + " - File 02.png", "\x89PNG" + std::string(3, 'q')},
      {base + "/Midi's/" + base + " - File 01.mid", "MThd" + std::string(20, 'm') + std::string("\xFF\x2F\x00", 3)},
      {base + "/Amr's/" + base + " - File 01.amr", "#!AMR\n" + std::string(13, 'a')},
  };
  TResult r = Cli({"rip", "-q", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(Tree(Path("out")), expected);

  r = Cli({"rip", "-s", game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  auto beside = Tree(Path("games"));
  beside.erase("space.jar");
  EXPECT_EQ(beside, expected);
  EXPECT_EQ(r.Out, game + ": 4 pieces (midi 1, png 2, amr 1)\n");
}

TEST_F(CliTest, TheOutputIsTheSameForAnyNumberOfJobs) {
  // Many games, some sharing a vendor, name and version (and so a folder), in nested folders.
  for (int i = 0; i < 24; ++i)
    Put("batch/" + std::to_string(i % 3) + "/g" + std::to_string(i) + (i % 5 ? ".jar" : ".JAR"),
        Game("V" + std::to_string(i % 4), "G" + std::to_string(i % 6), i));
  Put("batch/readme.txt", "not an archive");
  const TResult one = Cli({"rip", "-q", "-k", "all", "-j", "1", "-o", Path("one"), Path("batch")});
  const TResult eight = Cli({"rip", "-q", "-k", "all", "-j", "8", "-o", Path("eight"), Path("batch")});
  EXPECT_EQ(one.Status, 0) << one.Err;
  EXPECT_EQ(eight.Status, 0) << eight.Err;
  const auto a = Tree(Path("one"));
  EXPECT_EQ(a.size(), 24u * 4);
  EXPECT_EQ(a, Tree(Path("eight")));
}

TEST_F(CliTest, FailedArchivesAreReportedAndTheOthersStillRipped) {
  const std::string good = Put("good.jar", Game("Acme", "Good", 1));
  std::string corrupt = Game("Acme", "Bad", 1);
  // Deflate blocks of the reserved type 3: the media entry's data cannot be inflated.
  corrupt.replace(corrupt.find("res/media.bin") + 13, 8, std::string(8, '\xFF'));
  const std::string bad = Put("bad.jar", corrupt);
  const std::string missing = Path("missing.jar");
  const TResult r = Cli({"rip", "-q", "-o", Path("out"), missing, bad, good});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(missing + ": File \""), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(bad + ": "), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find(good), std::string::npos) << r.Err;
  EXPECT_EQ(Tree(Path("out/Acme - Good - 1.0")).size(), 4u);
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  const std::string game = Put("space.jar", Game("Acme", "Space Run", 1));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"rip"},
      {"rip", "-k", "png,sound", game},
      {"rip", "-o", "x", "-s", game},
      {"rip", "-j", "0", game},
      {"frobnicate", game},
      {"rip", "-k", "png,mmf", game},  // a kind that only the scan by structure knows
      {"list", "-k", "ogg", game},
  };
  for (const auto& args : cases) {
    const TResult r = Cli(args);
    EXPECT_EQ(r.Status, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(r.Err.empty()) << ::testing::PrintToString(args);
  }
  EXPECT_EQ(Cli({"--help"}).Status, 0);
}

TEST_F(CliTest, VersionOfTheToolAndOfTheGame) {
  // Before any subcommand --version is the tool's own; after rip it is the game's, for the names.
  TResult r = Cli({"--version"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "voxlet-cli " VOXLET_VERSION "\n");
  const std::string game = Put("space.jar", Game("Acme", "Space Run", 1));
  r = Cli({"rip", "-q", "--version", "9.9", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_TRUE(fs::exists(Path("out/Acme - Space Run - 9.9")));
  EXPECT_EQ(Cli({"rip", "--version"}).Status, 2);  // the game's version needs a value
}

// The three kinds of the scan by structure join the groups only with --exact, so that every run
// without it stays what it was.
TEST(CliKinds, GroupsTakeTheKindsOfTheScanMode) {
  using ripper::TScanMode;
  const struct {
    std::string List;
    TScanMode Scan;
    std::uint16_t Bits;  // bit N for kind N, the signature kinds in the low byte
  } cases[] = {
      {"all", TScanMode::smSignature, 0x00FF},    {"all", TScanMode::smExact, 0x07FF},
      {"audio", TScanMode::smSignature, 0x0063},  {"audio", TScanMode::smExact, 0x0763},
      {"images", TScanMode::smExact, 0x009C},     {"mmf,ogg,au", TScanMode::smExact, 0x0700},
      {"none,png", TScanMode::smSignature, 0x0004},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto kinds = cli::ParseKinds(c.List, c.Scan, error);
    ASSERT_TRUE(kinds) << c.List << ": " << error;
    EXPECT_EQ(kinds->Bits(), c.Bits) << c.List;
  }
  std::string error;
  EXPECT_FALSE(cli::ParseKinds("wav,au", TScanMode::smSignature, error));
  EXPECT_EQ(error, "kind 'au' needs --exact");
  EXPECT_FALSE(cli::ParseKinds("wav,flac", TScanMode::smExact, error));
  EXPECT_EQ(error, "unknown kind in 'wav,flac'");
}

TEST_F(CliTest, JsonAndNameOverrides) {
  const std::string game = Put("space.jar", Game("Acme: Games", "Space Run", 1));
  const TResult r = Cli({"rip", "--json", "-k", "amr,wav", "--vendor", "Me", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  const std::string base = "Me - Space Run - 1.0";
#ifdef _WIN32
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  const std::string written = Path("out") + sep + base + sep + "Amr's" + sep + base + " - File 01.amr";
  EXPECT_EQ(r.Out, "{\"source\":" + cli::JsonString(game) + ",\"base\":\"" + base +
                       "\",\"pieces\":{\"wav\":0,\"midi\":0,\"png\":0,\"bmp\":0,\"jpg\":0,\"mp3\":0,\"amr\":1,\"gif\":0},"
                       "\"written\":[" + cli::JsonString(written) + "]}\n");
  EXPECT_EQ(cli::JsonString("a\"b\\c\n\xE9\x80"), "\"a\\\"b\\\\c\\u000a\\u00e9\\u20ac\"");
}

TEST_F(CliTest, ZipModeNamesOneArchivePerGame) {
  // One input: the path is the archive's own name.
  const std::string one = Put("one/space.jar", Game("Acme", "Space Run", 1));
  TResult r = Cli({"rip", "-q", "-k", "all", "-z", Path("space.zip"), one});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::exists(Path("space.zip")));
  // Never over an existing file, unless asked to.
  r = Cli({"rip", "-q", "-z", Path("space.zip"), one});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("--overwrite"), std::string::npos) << r.Err;
  EXPECT_EQ(Cli({"rip", "-q", "--overwrite", "-z", Path("space.zip"), one}).Status, 0);

  // Several: a folder receives <base name>.zip each, and games of one base name are numbered.
  Put("many/a.jar", Game("Acme", "Space Run", 2));
  Put("many/b.jar", Game("Acme", "Space Run", 3));
  Put("many/c.jar", Game("Other", "Game", 4));
  fs::create_directories(Path("zips"));
  r = Cli({"rip", "-q", "-j", "3", "-z", Path("zips"), Path("many")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(Path("zips"))) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Acme - Space Run - 1.0 (2).zip", "Acme - Space Run - 1.0.zip",
                                             "Other - Game - 1.0.zip"}));
  // The first in input order (a.jar, whose first PNG piece is 95 bytes) keeps the plain name.
  zip::TLumZip first;
  first.Open(Dir.File("zips\\Acme - Space Run - 1.0.zip"));
  const int png = first.Entries().IndexOf("Acme - Space Run - 1.0/Png's/Acme - Space Run - 1.0 - File 01.png");
  ASSERT_GE(png, 0);
  EXPECT_EQ(first.Entries()[png].CentralRecord.UncompressedSize, 95u);
}

namespace {

// What a rip of these kinds must write for one entry, found the plain way: every offset of the
// kind's signature, each piece running to the next one or to the end.
void ExpectedPieces(const std::string& Entry, const std::string& Signature, std::vector<std::string>& Pieces) {
  std::vector<size_t> at;
  for (size_t i = 0; i + 4 <= Entry.size(); ++i)
    if (Entry.compare(i, 4, Signature) == 0) at.push_back(i);
  for (size_t k = 0; k < at.size(); ++k)
    Pieces.push_back(Entry.substr(at[k], (k + 1 < at.size() ? at[k + 1] : Entry.size()) - at[k]));
}

}  // namespace

// Archives of real archivers, ripped in each mode: the pieces are exactly those a plain search of
// unzip's bytes gives, in every mode alike.
TEST_F(CliTest, RealArchiversArchivesRipTheSameInEveryMode) {
  const fs::path interop = fs::absolute("interop");
  if (!fs::exists(interop)) GTEST_SKIP() << "no interop archives were made";
  int archives = 0;
  for (const auto& item : fs::directory_iterator(interop)) {
    if (item.path().extension() != ".zip") continue;
    ++archives;
    const std::string name = item.path().stem().string();
    SCOPED_TRACE(name);
    // The expected pieces, from what unzip -p gave for each entry, by kind.
    fs::path expected = item.path();
    expected.replace_extension(".expected");
    std::vector<std::string> png, amr;
    for (int i = 0; fs::exists(expected / std::to_string(i)); ++i) {
      const std::string entry = ReadFileBytes(WindowsPath((expected / std::to_string(i)).string()));
      ExpectedPieces(entry, "\x89PNG", png);
      ExpectedPieces(entry, "#!AM", amr);
    }
    const std::string source = Put(name + "/game.jar", ReadFileBytes(WindowsPath(item.path().string())));
    const std::string base = "Peers - Interop Run - 1.2.3";
    const std::string folders = Path(name + "-out");
    // The same names whatever each archiver made of the manifest.
    const std::vector<std::string> rip = {"rip", "-q", "-k", "png,amr", "--vendor", "Peers", "--name", "Interop Run",
                                          "--version", "1.2.3"};
    const auto with = [&](std::vector<std::string> More) {
      std::vector<std::string> args = rip;
      args.insert(args.end(), More.begin(), More.end());
      return Cli(args).Status;
    };
    ASSERT_EQ(with({"-o", folders, source}), 0);
    ASSERT_EQ(with({"-s", source}), 0);
    ASSERT_EQ(with({"-z", Path(name + ".zip"), source}), 0);

    std::map<std::string, std::string> want;
    for (size_t i = 0; i < png.size(); ++i)
      want["Png's/" + base + " - File " + (i < 9 ? "0" : "") + std::to_string(i + 1) + ".png"] = png[i];
    for (size_t i = 0; i < amr.size(); ++i)
      want["Amr's/" + base + " - File " + (i < 9 ? "0" : "") + std::to_string(i + 1) + ".amr"] = amr[i];
    // Compared as a whole; on a mismatch only the names are printed.
    const auto names = [](const std::map<std::string, std::string>& M) {
      std::vector<std::string> v;
      for (const auto& [k, _] : M) v.push_back(k);
      return v;
    };
    const auto inFolders = Tree(folders + "/" + base), beside = Tree(Path(name) + "/" + base);
    EXPECT_EQ(names(inFolders), names(want));
    EXPECT_TRUE(inFolders == want);
    EXPECT_TRUE(beside == want);
    zip::TLumZip made;
    made.Open(Dir.File(name + ".zip"));
    std::map<std::string, std::string> inZip;
    for (int i = 0; i < made.Entries().Count(); ++i) {
      auto& e = made.Entries()[i];
      if (e.IsDirectory) continue;
      rtl::TMemoryStream out;
      e.ExtractToStream(out);
      inZip[e.CentralRecord.FileName.substr(base.size() + 1)] = Contents(out);
    }
    EXPECT_EQ(names(inZip), names(want));
    EXPECT_TRUE(inZip == want);
  }
  EXPECT_GE(archives, 8);
}
