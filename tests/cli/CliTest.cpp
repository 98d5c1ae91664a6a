#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "cli/CliFixture.h"
#include "cli/CliRun.h"
#include "cli/Json.h"
#include "Version.h"
#include "cli/Kinds.h"
#include "zip/Crc32.h"
#include "zip/LumZip.h"

#include <zlib.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const std::string Sep = "\\";
#else
const std::string Sep = "/";
#endif

// A relative path of forward slashes with the system's separator.
std::string SystemPathOf(std::string P) {
  std::replace(P.begin(), P.end(), '/', Sep[0]);
  return P;
}



std::string Game(const std::string& Vendor, const std::string& Name, int Variant, const std::string& Version = "1.0") {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: " + Name + "\nMIDlet-Vendor: " + Vendor +
                               "\nMIDlet-Version: " + Version + "\n"});
  std::string media = "\x89PNG" + std::string(40 + Variant, 'p') + "MThd" + std::string(20, 'm') +
                      std::string("\xFF\x2F\x00", 3) + "tail" + "#!AMR\n" + std::string(10 + Variant, 'a');
  a.Entries.push_back({.Name = "res/media.bin", .Data = media, .Method = static_cast<std::uint16_t>(Variant % 2 ? 8 : 12)});
  a.Entries.push_back({.Name = "res/more.bin", .Data = "\x89PNG" + std::string(Variant, 'q'), .Method = 0});
  return BuildZip(a);
}

struct CliTest : TCliFixture {};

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
  const TResult r = Cli({"list", "--signature", "-k", "png,midi", game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  const std::string base = "Acme - Space Run - 1.0";
  // Kind order within an entry; lengths as written, a MIDI piece after its end-of-track trim;
  // paths under the output folder.
  EXPECT_EQ(r.Out, "midi\tres/media.bin\t46\t27\t" + base + Sep + "Midi's" + Sep + base + " - File 01.mid\n" +
                       "png\tres/media.bin\t0\t95\t" + base + Sep + "Png's" + Sep + base + " - File 01.png\n" +
                       "png\tres/more.bin\t0\t6\t" + base + Sep + "Png's" + Sep + base + " - File 02.png\n");
  EXPECT_EQ(Tree(NativePath(Dir.Path())).size(), 1u);  // only the archive
}

namespace {

// A PNG chunk: length, type, data and CRC.
std::string Chunk(const std::string& Type, const std::string& Data) {
  const auto be32 = [](std::uint32_t V) {
    return std::string{static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8),
                       static_cast<char>(V)};
  };
  return be32(static_cast<std::uint32_t>(Data.size())) + Type + Data + be32(zip::CalculateCrc32(Type + Data));
}

// A grey picture of one pixel with a text chunk, its image data deflated by zlib.
std::string TinyPng() {
  const std::string row("\x00\x7f", 2);
  std::string idat(64, '\0');
  uLongf size = idat.size();
  compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(row.data()), row.size());
  idat.resize(size);
  return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", std::string("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13)) +
         Chunk("tEXt", std::string("Title\0Voxlet", 12)) + Chunk("IDAT", idat) + Chunk("IEND", "");
}

}  // namespace

// A run of chunks without the signature or IEND is written as the PNG it is; a PNG whose text
// chunk has a wrong CRC, as it was packed. List, its JSON and the gallery say which is which.
TEST_F(CliTest, RebuiltAndDamagedPiecesAreMarked) {
  const std::string png = TinyPng();
  const std::string run = png.substr(8, png.size() - 8 - 12);
  std::string damaged = png;
  damaged[png.find("tEXt") + 4 + 12 + 3] ^= 0x55;  // the text chunk's CRC
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Space Run\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "a.bin", .Data = "level" + run + "level"});
  a.Entries.push_back({.Name = "b.png", .Data = damaged});
  const std::string game = Put("g.jar", BuildZip(a));
  const std::string base = "Acme - Space Run - 1.0";
  const std::string folder = base + Sep + "Png's" + Sep + base;

  const TResult list = Cli({"list", "-k", "png", game});
  EXPECT_EQ(list.Status, 0) << list.Err;
  EXPECT_EQ(list.Out, "png\ta.bin\t5\t" + std::to_string(run.size()) + "\t" + folder + " - File 01.png\trebuilt\n" +
                          "png\tb.png\t0\t" + std::to_string(png.size()) + "\t" + folder + " - File 02.png\tdamaged\n");
  const TResult json = Cli({"list", "-k", "png", "--json", game});
  EXPECT_NE(json.Out.find("\"entry\":\"a.bin\",\"offset\":5,\"length\":" + std::to_string(run.size()) + ",\"path\":" +
                          cli::JsonString(folder + " - File 01.png") + ",\"rebuilt\":true}"),
            std::string::npos)
      << json.Out;
  EXPECT_NE(json.Out.find("\"path\":" + cli::JsonString(folder + " - File 02.png") + ",\"damaged\":true}"),
            std::string::npos)
      << json.Out;

  const TResult rip = Cli({"rip", "-k", "png", "--gallery", "-o", Path("out"), game});
  ASSERT_EQ(rip.Status, 0) << rip.Err;
  EXPECT_EQ(Read("out/" + base + "/Png's/" + base + " - File 01.png"), png);
  EXPECT_EQ(Read("out/" + base + "/Png's/" + base + " - File 02.png"), damaged);
  const std::string page = Read("out/" + base + "/index.html");
  EXPECT_NE(page.find(">rebuilt</span>"), std::string::npos);
  EXPECT_NE(page.find(">damaged</span>"), std::string::npos);
  // A re-run knows the rebuilt file by its bytes, as any other.
  ASSERT_EQ(Cli({"rip", "-k", "png", "-o", Path("out"), game}).Status, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("out/" + base + "/Png's")), fs::directory_iterator()), 2);
}

// Where each candidate that is no piece stood, and why: under --candidates, and always in the JSON.
TEST_F(CliTest, ListNamesTheCandidatesThatAreNoPieces) {
  const std::string png = TinyPng();
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Space Run\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "a.bin", .Data = "level\x89PNG\r\n\x1a\nno chunks at all, only text"});
  a.Entries.push_back({.Name = "b.png", .Data = png.substr(0, png.size() - 5)});
  const std::string game = Put("g.jar", BuildZip(a));
  const TResult list = Cli({"list", "-k", "png", "--candidates", game});
  EXPECT_EQ(list.Status, 0) << list.Err;
  EXPECT_EQ(list.Out, "rejected\tpng\ta.bin\t5\tno IHDR chunk first\n"
                      "truncated\tpng\tb.png\t0\truns past the end of its entry\n");
  EXPECT_EQ(Cli({"list", "-k", "png", game}).Out, "");
  const TResult json = Cli({"list", "-k", "png", "--json", game});
  EXPECT_NE(json.Out.find("\"candidates\":[{\"kind\":\"png\",\"entry\":\"a.bin\",\"offset\":5,\"verdict\":\"rejected\","
                          "\"reason\":\"no IHDR chunk first\"},{\"kind\":\"png\",\"entry\":\"b.png\",\"offset\":0,"
                          "\"verdict\":\"truncated\",\"reason\":\"runs past the end of its entry\"}]"),
            std::string::npos)
      << json.Out;
  const TResult rip = Cli({"rip", "-k", "png", "--json", "-o", Path("out"), game});
  EXPECT_NE(rip.Out.find("\"candidates\":[{\"kind\":\"png\",\"entry\":\"a.bin\",\"offset\":5,"), std::string::npos)
      << rip.Out;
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
  TResult r = Cli({"rip", "--signature", "-q", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(Tree(Path("out")), expected);

  r = Cli({"rip", "--signature", "-s", game});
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
  const TResult one = Cli({"rip", "--signature", "-k", "all", "-j", "1", "-o", Path("one"), Path("batch")});
  const TResult eight = Cli({"rip", "--signature", "-k", "all", "-j", "8", "-o", Path("eight"), Path("batch")});
  EXPECT_EQ(one.Status, 0) << one.Err;
  EXPECT_EQ(eight.Status, 0) << eight.Err;
  // The archives' lines in input order, whichever was done first.
  EXPECT_EQ(std::count(one.Out.begin(), one.Out.end(), '\n'), 24);
  EXPECT_EQ(eight.Out, one.Out);
  const auto a = Tree(Path("one"));
  EXPECT_EQ(a.size(), 24u * 4);
  EXPECT_EQ(a, Tree(Path("eight")));

  // Into archives, each game of a shared base name takes its number in input order: every
  // archive holds the same entries (names, sizes and CRCs: the same game) for any -j.
  const auto archives = [&](const std::string& Jobs) {
    const std::string folder = "zips" + Jobs;
    fs::create_directories(Path(folder));
    const TResult r = Cli({"rip", "--signature", "-q", "-k", "all", "-j", Jobs, "-z", Path(folder), Path("batch")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::map<std::string, std::set<std::tuple<std::string, std::uint32_t, std::uint32_t>>> entries;
    for (const auto& item : fs::directory_iterator(Path(folder))) {
      zip::TLumZip archive;
      archive.Open(WindowsPath(item.path().string()));
      auto& of = entries[item.path().filename().string()];
      for (int i = 0; i < archive.Entries().Count(); ++i) {
        const auto& record = archive.Entries()[i].CentralRecord;
        of.emplace(record.FileName, record.UncompressedSize, record.Crc32);
      }
    }
    return entries;
  };
  const auto zips = archives("1");
  EXPECT_EQ(zips.size(), 24u);
  EXPECT_EQ(archives("8"), zips);
}

namespace {

// Output that notes, each time it is flushed, what it holds and whether a folder exists yet.
class TFlushWatch : public std::stringbuf {
public:
  explicit TFlushWatch(std::string Folder) : FFolder(std::move(Folder)) {}
  // What was out at each flush, and how many files stood in the folder then.
  std::vector<std::pair<std::string, std::size_t>> Flushes;

protected:
  int sync() override {
    std::size_t files = 0;
    if (fs::exists(FFolder))
      for (const auto& e : fs::recursive_directory_iterator(FFolder)) files += e.is_regular_file();
    Flushes.emplace_back(str(), files);
    return 0;
  }

private:
  std::string FFolder;
};

}  // namespace

// Each archive's line is out by itself, not when the whole run ends, and only once its pieces
// stand under their names.
TEST_F(CliTest, EachArchivesLineComesOnceItsPiecesAreNamed) {
  const std::string a = Put("a.jar", Game("Acme", "A", 1)), b = Put("b.jar", Game("Acme", "B", 2));
  TFlushWatch watch(Path("out/Acme - A - 1.0"));
  std::ostream out(&watch);
  std::ostringstream err;
  const std::vector<std::string> args = {"voxlet-cli", "rip", "--signature", "-j", "1", "-o", Path("out"), a, b};
  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  ASSERT_EQ(cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  const std::string first = a + ": 4 pieces (midi 1, png 2, amr 1)\n";
  const std::string both = first + b + ": 4 pieces (midi 1, png 2, amr 1)\n";
  const std::vector<std::pair<std::string, std::size_t>> expected = {{first, 4}, {both, 4}};
  EXPECT_EQ(watch.Flushes, expected);
}

TEST_F(CliTest, FailedArchivesAreReportedAndTheOthersStillRipped) {
  const std::string good = Put("good.jar", Game("Acme", "Good", 1));
  std::string corrupt = Game("Acme", "Bad", 1);
  // Deflate blocks of the reserved type 3: the media entry's data cannot be inflated.
  corrupt.replace(corrupt.find("res/media.bin") + 13, 8, std::string(8, '\xFF'));
  const std::string bad = Put("bad.jar", corrupt);
  const std::string missing = Path("missing.jar");
  const TResult r = Cli({"rip", "--signature", "-q", "-o", Path("out"), missing, bad, good});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(missing + ": cannot open '" + missing + "': "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(bad + ": "), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find(good), std::string::npos) << r.Err;
  EXPECT_EQ(Tree(Path("out/Acme - Good - 1.0")).size(), 4u);
}

// A whole MIDI file between junk, then a lone PNG signature: the default scan by structure takes
// the MIDI as it was packed and passes over the PNG; the window's signature rules cut both.
TEST_F(CliTest, TheDefaultIsTheScanByStructureAndSignatureIsTheWindows) {
  const std::string midi = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26);
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Song\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "res/song.bin", .Data = "junk" + midi + "trail\x89PNG" + std::string(20, 'z'), .Method = 8});
  const std::string game = Put("song.jar", BuildZip(a));
  const std::string base = "Acme - Song - 1.0";
  const std::string mid = base + "/Midi's/" + base + " - File 01.mid";

  TResult r = Cli({"rip", "--json", "-o", Path("exact"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("\"pieces\":{\"wav\":0,\"midi\":1,\"png\":0,"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\"au\":0,\"ott\":0,\"m3g\":0},\"rejected\""), std::string::npos) << r.Out;  // every kind
  EXPECT_EQ(Tree(Path("exact")), (std::map<std::string, std::string>{{mid, midi}}));
  EXPECT_EQ(Cli({"rip", "-q", "--exact", "-o", Path("exact-again"), game}).Status, 0);
  EXPECT_EQ(Tree(Path("exact-again")), Tree(Path("exact")));
  r = Cli({"list", game});
  EXPECT_EQ(r.Out, "midi\tres/song.bin\t4\t26\t" + SystemPathOf(mid) + "\n");

  r = Cli({"rip", "--signature", "--json", "-o", Path("window"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.find("rejected"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\"pieces\":{\"wav\":0,\"midi\":1,\"png\":1,\"bmp\":0,\"jpg\":0,\"mp3\":0,\"amr\":0,\"gif\":0}"),
            std::string::npos) << r.Out;
  EXPECT_EQ(Tree(Path("window")), (std::map<std::string, std::string>{
                                      {mid, midi}, {base + "/Png's/" + base + " - File 01.png", "\x89PNG" + std::string(20, 'z')}}));
  // The window's default kinds leave the MIDI out once it is not asked for.
  r = Cli({"list", "--signature", "-k", "png", game});
  EXPECT_EQ(r.Out.find("midi"), std::string::npos) << r.Out;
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
      {"rip", "--signature", "-k", "png,mmf", game},  // a kind that only the scan by structure knows
      {"list", "--signature", "-k", "ogg", game},
      {"rip", "--exact", "--signature", game},  // two scans at once
  };
  for (const auto& args : cases) {
    const TResult r = Cli(args);
    EXPECT_EQ(r.Status, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(r.Err.empty()) << ::testing::PrintToString(args);
  }
  EXPECT_EQ(Cli({"rip", "-j", "0", game}).Err.rfind("--jobs: Value 0 not in range 1 to 2147483647\n", 0), 0u);
  EXPECT_EQ(Cli({"--help"}).Status, 0);
}

// An argument quoted back is outside text like an archive's names: UTF-8, its controls escaped.
TEST_F(CliTest, UsageErrorsQuoteArgumentsAsUtf8) {
  const std::string game = Put("g.jar", Game("Acme", "G", 1));
  const struct {
    std::vector<std::string> Args;
    std::string Said;
  } cases[] = {
      {{"rip", "-k", "png,\xFF\x1B[2J", game}, "voxlet-cli: unknown kind in 'png,\xC3\xBF\\x1B[2J'\n"},
      {{"test", "--max-entry-size", "9\xE9\r", game}, "--max-entry-size: '9\xC3\xA9\\r' is no size"},
  };
  for (const auto& c : cases) {
    const TResult r = Cli(c.Args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.rfind(c.Said, 0), 0u) << r.Err;
  }
}

TEST_F(CliTest, VersionOfTheToolAndOfTheGame) {
  // Before any subcommand --version is the tool's own; after rip it is the game's, for the names.
  TResult r = Cli({"--version"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "voxlet-cli " VOXLET_VERSION "\n");
  const std::string game = Put("space.jar", Game("Acme", "Space Run", 1));
  r = Cli({"rip", "--signature", "-q", "--version", "9.9", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_TRUE(fs::exists(Path("out/Acme - Space Run - 9.9")));
  EXPECT_EQ(Cli({"rip", "--signature", "--version"}).Status, 2);  // the game's version needs a value
}

// The three kinds of the scan by structure join the groups only in that scan, so that every run
// by the signature rules stays what it was.
TEST(CliKinds, GroupsTakeTheKindsOfTheScanMode) {
  using ripper::TScanMode;
  const struct {
    std::string List;
    TScanMode Scan;
    std::uint16_t Bits;  // bit N for kind N, the signature kinds in the low byte
  } cases[] = {
      {"all", TScanMode::smSignature, 0x00FF},    {"all", TScanMode::smExact, 0x1FFF},
      // A 3D model is neither a sound nor a picture.
      {"audio", TScanMode::smSignature, 0x0063},  {"audio", TScanMode::smExact, 0x0F63},
      {"images", TScanMode::smExact, 0x009C},     {"mmf,ogg,au,ott,m3g", TScanMode::smExact, 0x1F00},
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
  EXPECT_EQ(error, "kind 'au' is found only by the scan by structure (not with --signature)");
  EXPECT_FALSE(cli::ParseKinds("wav,flac", TScanMode::smExact, error));
  EXPECT_EQ(error, "unknown kind in 'wav,flac'");
}

// A re-run in the default mode writes only what is missing: a file that holds a piece's bytes,
// under any name, stands for it; each file for one piece, so a game that packs the same bytes
// twice keeps both. list -o shows the names the rip will use.
TEST_F(CliTest, ReRunsCompleteARipWithoutDuplicates) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Song\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "a.bin", .Data = Midi("one") + "--" + Midi("two"), .Method = 8});
  a.Entries.push_back({.Name = "b.bin", .Data = Midi("one"), .Method = 0});
  a.Entries.push_back({.Name = "c.bin", .Data = Midi("three"), .Method = 8});
  const std::string game = Put("song.jar", BuildZip(a));
  const std::string out = Path("out");
  const std::string folder = out + Sep + "Acme - Song - 1.0" + Sep + "Midi's" + Sep;
  const auto file = [&](int N) { return folder + "Acme - Song - 1.0 - File 0" + std::to_string(N) + ".mid"; };
  const auto listed = [&](std::vector<std::string> Options) {
    Options.insert(Options.begin(), "list");
    Options.insert(Options.end(), {"-o", out, game});
    std::string paths;
    const TResult r = Cli(Options);
    for (size_t at = 0; at < r.Out.size(); at = r.Out.find('\n', at) + 1)
      paths += r.Out.substr(r.Out.rfind('\t', r.Out.find('\n', at)) + 1, r.Out.find('\n', at) - r.Out.rfind('\t', r.Out.find('\n', at)));
    return paths;
  };
  const std::string all = file(1) + "\n" + file(2) + "\n" + file(3) + "\n" + file(4) + "\n";

  EXPECT_EQ(listed({}), all);
  TResult r = Cli({"rip", "-o", out, game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, game + ": 4 pieces (midi 4)\n");
  const auto whole = Tree(out);
  ASSERT_EQ(whole.size(), 4u);

  // Finished: nothing is written again, and every piece is reported as there.
  EXPECT_EQ(listed({}), all);
  r = Cli({"rip", "-o", out, game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, game + ": 4 pieces (midi 4), 4 already there\n");
  EXPECT_EQ(Tree(out), whole);

  // Cut short after two pieces, one of them since renamed: the re-run writes the other two.
  fs::remove(file(3));
  fs::remove(file(4));
  fs::rename(file(2), folder + "mine.mid");
  EXPECT_EQ(listed({}), file(1) + "\n" + folder + "mine.mid\n" + file(2) + "\n" + file(3) + "\n");
  r = Cli({"rip", "--json", "-o", out, game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("\"written\":[" + cli::JsonString(file(2)) + "," + cli::JsonString(file(3)) + "],\"present\":[" +
                       cli::JsonString(file(1)) + "," + cli::JsonString(folder + "mine.mid") + "]"),
            std::string::npos)
      << r.Out;
  auto now = Tree(out);
  EXPECT_EQ(now.size(), 4u);
  now["Acme - Song - 1.0/Midi's/Acme - Song - 1.0 - File 04.mid"] = now.at("Acme - Song - 1.0/Midi's/mine.mid");
  now.erase("Acme - Song - 1.0/Midi's/mine.mid");
  // The two copies of "one" are File 01 and File 03 either way; the rest are the same bytes.
  std::multiset<std::string> before, after;
  for (const auto& [name, bytes] : whole) before.insert(bytes);
  for (const auto& [name, bytes] : now) after.insert(bytes);
  EXPECT_EQ(after, before);

  // A copy of the game ripped in the same run, after it, into the same folder, finds its pieces there.
  const std::string copy = Put("copy.jar", BuildZip(a));
  r = Cli({"rip", "-o", Path("two"), game, copy});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, game + ": 4 pieces (midi 4)\n" + copy + ": 4 pieces (midi 4), 4 already there\n");
  EXPECT_EQ(Tree(Path("two")), whole);

  // The window's rules number on past what is there (File 01 to 03 and mine.mid).
  const std::string past = file(4) + "\n" + file(5) + "\n" + file(6) + "\n" + file(7) + "\n";
  EXPECT_EQ(listed({"--signature", "-k", "midi"}), past);
  r = Cli({"rip", "-q", "--signature", "-k", "midi", "-o", out, game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Tree(out).size(), 8u);
}

TEST_F(CliTest, JsonAndNameOverrides) {
  const std::string game = Put("space.jar", Game("Acme: Games", "Space Run", 1));
  const TResult r = Cli({"rip", "--signature", "--json", "-k", "amr,wav", "--vendor", "Me", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  const std::string base = "Me - Space Run - 1.0";
  const std::string written = Path("out") + Sep + base + Sep + "Amr's" + Sep + base + " - File 01.amr";
  EXPECT_EQ(r.Out, "{\"source\":" + cli::JsonString(game) + ",\"base\":\"" + base +
                       "\",\"pieces\":{\"wav\":0,\"midi\":0,\"png\":0,\"bmp\":0,\"jpg\":0,\"mp3\":0,\"amr\":1,\"gif\":0},"
                       "\"written\":[" + cli::JsonString(written) + "]}\n");
  EXPECT_EQ(cli::JsonString("a\"b\\c\n\xE9\x80"), "\"a\\\"b\\\\c\\u000a\\u00e9\\u20ac\"");
}

TEST_F(CliTest, ZipModeNamesOneArchivePerGame) {
  // One input: the path is the archive's own name.
  const std::string one = Put("one/space.jar", Game("Acme", "Space Run", 1));
  TResult r = Cli({"rip", "--signature", "-q", "-k", "all", "-z", Path("space.zip"), one});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::exists(Path("space.zip")));
  // Never over an existing file, unless asked to.
  r = Cli({"rip", "--signature", "-q", "-z", Path("space.zip"), one});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("--overwrite"), std::string::npos) << r.Err;
  EXPECT_EQ(Cli({"rip", "--signature", "-q", "--overwrite", "-z", Path("space.zip"), one}).Status, 0);

  // Several: a folder receives <base name>.zip each, and games of one base name are numbered.
  Put("many/a.jar", Game("Acme", "Space Run", 2));
  Put("many/b.jar", Game("Acme", "Space Run", 3));
  Put("many/c.jar", Game("Other", "Game", 4));
  fs::create_directories(Path("zips"));
  r = Cli({"rip", "--signature", "-q", "-j", "3", "-z", Path("zips"), Path("many")});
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

// A game whose own base name is another's numbered one ("X (2)") gets an archive of its own, and
// no rip replaces or is refused another's; in folders only games of one base name share one.
TEST_F(CliTest, GamesNamedLikeANumberedOneKeepTheirOwnOutput) {
  // Games by variant: 1 and 2 share the base name X, 3 is named "X (2)". A game's PNG pieces are
  // 91 + 2v and 4 + v bytes long.
  const std::map<int, std::string> versions{{1, "1.0"}, {2, "1.0"}, {3, "1.0 (2)"}};
  using TPieces = std::map<std::string, std::multiset<std::uintmax_t>>;  // output -> its pieces' sizes
  const std::string x = "Acme - Run - 1.0";
  const struct {
    const char* What;
    bool ToZip;
    std::vector<int> Games;  // in input order
    TPieces Expected;
  } cases[] = {
      {"the numbered name's game last", true, {1, 2, 3},
       {{x + ".zip", {93, 5}}, {x + " (2).zip", {95, 6}}, {x + " (2) (2).zip", {97, 7}}}},
      {"the numbered name's game between", true, {1, 3, 2},
       {{x + ".zip", {93, 5}}, {x + " (2).zip", {97, 7}}, {x + " (3).zip", {95, 6}}}},
      {"folders", false, {1, 3, 2}, {{x, {93, 5, 95, 6}}, {x + " (2)", {97, 7}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string run = std::string("run") + (c.ToZip ? "z" : "o") + std::to_string(c.Games[1]);
    std::vector<std::string> args{"rip", "--signature", "-q", "-k", "png", "-j", "3", c.ToZip ? "-z" : "-o",
                                  Path(run + "/out")};
    for (const int v : c.Games)
      args.push_back(Put(run + "/" + std::to_string(v) + ".jar", Game("Acme", "Run", v, versions.at(v))));
    const TResult r = Cli(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    TPieces pieces;
    if (c.ToZip) {
      for (const auto& item : fs::directory_iterator(Path(run + "/out"))) {
        zip::TLumZip archive;
        archive.Open(WindowsPath(item.path().string()));
        auto& sizes = pieces[item.path().filename().string()];
        for (int i = 0; i < archive.Entries().Count(); ++i) {
          const auto& record = archive.Entries()[i].CentralRecord;
          if (record.FileName.back() != '/' && record.FileName.back() != '\\') sizes.insert(record.UncompressedSize);  // not a folder
        }
      }
    } else {
      for (const auto& [name, bytes] : Tree(Path(run + "/out"))) pieces[name.substr(0, name.find('/'))].insert(bytes.size());
    }
    EXPECT_EQ(pieces, c.Expected);
  }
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
// The names the tool plans (the archive's file name, what list prints) are the rip's own: the
// manifest's values cleaned and trimmed.
TEST_F(CliTest, PlannedNamesAreTheRipsForAPaddedManifest) {
  const std::string game = Put("space.jar", Game("  Acme: Games ", " Space Run\t", 1));
  fs::create_directories(Path("zips"));
  ASSERT_EQ(Cli({"rip", "--signature", "-q", "-k", "png,midi", "-z", Path("zips"), game}).Status, 0);
  zip::TLumZip made;
  made.Open(Dir.File("zips\\Acme - Space Run - 1.0.zip"));
  std::string entries;
  for (int i = 0; i < made.Entries().Count(); ++i)
    if (!made.Entries()[i].IsDirectory) entries += made.Entries()[i].CentralRecord.FileName + "\n";
  const TResult r = Cli({"list", "--signature", "-k", "png,midi", "-z", "x.zip", game});
  std::string listed;
  for (size_t at = 0; at < r.Out.size(); at = r.Out.find('\n', at) + 1) {
    const size_t end = r.Out.find('\n', at);
    listed += r.Out.substr(r.Out.rfind('\t', end) + 1, end - r.Out.rfind('\t', end));
  }
  const std::string base = "Acme - Space Run - 1.0";
  EXPECT_EQ(entries, base + "/Midi's/" + base + " - File 01.mid\n" + base + "/Png's/" + base + " - File 01.png\n" +
                         base + "/Png's/" + base + " - File 02.png\n");
  EXPECT_EQ(listed, entries);
}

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
    const std::vector<std::string> rip = {"rip", "--signature", "-q", "-k", "png,amr", "--vendor", "Peers", "--name", "Interop Run",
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

namespace {

// A game whose middle entry is damaged in one way, between two whole ones.
struct TDamageCase {
  const char* Fault;   // as --json names it
  const char* Reason;  // as the message begins
  TFixtureEntry Entry;
  bool FlipByte = false;  // change a byte of the stored data after building
};

std::string DamagedGame(const TDamageCase& C) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Hurt\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "res/before.bin", .Data = "\x89PNG" + std::string(30, 'b')});
  a.Entries.push_back(C.Entry);
  a.Entries.push_back({.Name = "res/after.bin", .Data = "#!AMR\n" + std::string(30, 'a'), .Method = 0});
  std::string zip = BuildZip(a);
  if (C.FlipByte) zip[zip.find(C.Entry.Data) + 10] ^= 0x01;
  return zip;
}

const std::string Damaged = "\x89PNG" + std::string(300, 'd');

const std::vector<TDamageCase> DamageCases = {
    {"crc-mismatch", "CRC-32 mismatch", {.Name = "res/hurt.bin", .Data = Damaged, .Method = 0}, true},
    {"short-data", "data shorter than the size",
     {.Name = "res/hurt.bin", .Data = Damaged, .Method = 8, .UncompressedSizeOverride = 1000}},
    {"local-header-missing", "local header missing",
     {.Name = "res/hurt.bin", .Data = Damaged, .Method = 8, .OmitLocalHeader = true}},
    {"unsupported-method", "cannot be extracted (method 14)", {.Name = "res/hurt.bin", .Data = Damaged, .Method = 14}},
};

}  // namespace

TEST_F(CliTest, DamagedEntriesAreNamedByRipListAndTest) {
  const std::string base = "Acme - Hurt - 1.0";
  for (const TDamageCase& c : DamageCases) {
    SCOPED_TRACE(c.Fault);
    const std::string game = Put(std::string(c.Fault) + ".jar", DamagedGame(c));
    const std::string line = game + ": res/hurt.bin: " + c.Reason;
    const std::string json = "{\"entry\":\"res/hurt.bin\",\"fault\":\"" + std::string(c.Fault) + "\",\"reason\":\"" + c.Reason;
    const std::string out = Path(std::string(c.Fault) + "-out");

    TResult r = Cli({"rip", "--signature", "-k", "png,amr", "-o", out, game});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.rfind(line, 0), 0u) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_NE(r.Out.find(", 1 entry damaged"), std::string::npos) << r.Out;
    // The whole entries' pieces are written, the damaged one's as far as it came out.
    const auto files = Tree(out + "/" + base);
    EXPECT_EQ(files.at("Png's/" + base + " - File 01.png"), "\x89PNG" + std::string(30, 'b'));
    EXPECT_EQ(files.at("Amr's/" + base + " - File 01.amr"), "#!AMR\n" + std::string(30, 'a'));
    EXPECT_EQ(files.size(), std::string(c.Fault) == "crc-mismatch" ? 3u : 2u);

    r = Cli({"rip", "--signature", "--json", "-k", "png", "-z", Path(std::string(c.Fault) + ".zip"), game});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Out.find(",\"damaged\":[" + json), std::string::npos) << r.Out;

    r = Cli({"list", "--signature", "-k", "png,amr", game});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.rfind(line, 0), 0u) << r.Err;
    EXPECT_NE(r.Out.find("res/before.bin"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("res/after.bin"), std::string::npos) << r.Out;
    r = Cli({"list", "--signature", "--json", game});
    EXPECT_NE(r.Out.find(",\"damaged\":[" + json), std::string::npos) << r.Out;

    r = Cli({"test", game});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.rfind(line, 0), 0u) << r.Err;
    EXPECT_EQ(r.Out, game + ": 4 entries, 1 damaged\n");
    r = Cli({"test", "--json", game});
    EXPECT_EQ(r.Out.rfind("{\"source\":" + cli::JsonString(game) + ",\"entries\":4,\"damaged\":[" + json, 0), 0u) << r.Out;
  }
  // Whole archives test clean; a file that is no archive is named with the reason.
  const std::string good = Put("good.jar", Game("Acme", "Good", 1));
  const std::string text = Put("notes.jar", "just some text, not an archive");
  TResult r = Cli({"test", good});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, good + ": 3 entries, all whole and right\n");
  r = Cli({"rip", "--signature", "-q", "-o", Path("text-out"), text});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, text + ": not a ZIP archive\n");
  r = Cli({"test", "--json", good, text});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, text + ": not a ZIP archive\n");
  EXPECT_EQ(r.Out, "{\"source\":" + cli::JsonString(good) + ",\"entries\":3}\n{\"source\":" + cli::JsonString(text) +
                       ",\"entries\":0,\"error\":\"not a ZIP archive\"}\n");
}

TEST_F(CliTest, InfoOnArchivesWithoutADescriptor) {
  TFixtureArchive bare;
  bare.Entries.push_back({.Name = "res/a.png", .Data = "\x89PNG"});
  const std::string noManifest = Put("bare.jar", BuildZip(bare));
  const std::string empty = Put("empty.jar", BuildZip({}));
  const std::string text = Put("text.jar", "not an archive at all");
  for (const auto& [file, entries] : {std::pair{noManifest, 1}, {empty, 0}}) {
    const TResult r = Cli({"info", file});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, "File: " + file + "\nName: \nVendor: \nVersion: \nSize: " + std::to_string(fs::file_size(file)) +
                         "\nEntries: " + std::to_string(entries) + "\nThe archive has no manifest (META-INF/MANIFEST.MF).\n");
  }
  TResult r = Cli({"info", text});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, text + ": not a ZIP archive\n");
  r = Cli({"info", "--json", noManifest, Put("game.jar", Game("Acme", "Space Run", 1))});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "{\"file\":" + cli::JsonString(noManifest) + ",\"name\":\"\",\"vendor\":\"\",\"version\":\"\",\"size\":" +
                       std::to_string(fs::file_size(noManifest)) + ",\"entries\":1,\"manifest\":false}\n{\"file\":" +
                       cli::JsonString(Path("game.jar")) +
                       ",\"name\":\"Space Run\",\"vendor\":\"Acme\",\"version\":\"1.0\",\"size\":" +
                       std::to_string(fs::file_size(Path("game.jar"))) + ",\"entries\":3,\"manifest\":true}\n");
}

TEST_F(CliTest, ListPrintsThePathsOfTheChosenOutput) {
  const std::string game = Put("games/space.jar", Game("Acme", "Space Run", 2));
  const std::string base = "Acme - Space Run - 1.0";
  const std::string file = base + " - File 02.png";
  const auto second = [](const std::string& Out) {  // the path of the second line
    const size_t line = Out.find('\n') + 1;
    return Out.substr(Out.rfind('\t', Out.find('\n', line)) + 1, Out.find('\n', line) - Out.rfind('\t', Out.find('\n', line)) - 1);
  };
  EXPECT_EQ(second(Cli({"list", "--signature", "-k", "png", "-z", "x.zip", game}).Out), base + "/Png's/" + file);
  EXPECT_EQ(second(Cli({"list", "--signature", "-k", "png", "-o", Path("out"), game}).Out),
            Path("out") + Sep + base + Sep + "Png's" + Sep + file);
  EXPECT_EQ(second(Cli({"list", "--signature", "-k", "png", "-s", game}).Out), Path("games") + Sep + base + Sep + "Png's" + Sep + file);
  const TResult r = Cli({"list", "--signature", "--json", "-k", "png", "-z", "x.zip", game});
  EXPECT_EQ(r.Out, "{\"source\":" + cli::JsonString(game) + ",\"base\":\"" + base +
                       "\",\"pieces\":[{\"kind\":\"png\",\"entry\":\"res/media.bin\",\"offset\":0,\"length\":95,\"path\":\"" +
                       base + "/Png's/" + base + " - File 01.png\"},{\"kind\":\"png\",\"entry\":\"res/more.bin\",\"offset\":0,"
                       "\"length\":6,\"path\":\"" + base + "/Png's/" + file + "\"}]}\n");
  EXPECT_EQ(Tree(Path("games")).size(), 1u);  // nothing written
}

TEST_F(CliTest, NamesTheSystemRefusesEndTheGameBeforeAnythingIsWritten) {
  const std::string game = Put("space.jar", Game("Acme", "Space Run", 1));
  struct Case {
    const char* Option;
    std::string Value;
    std::string Said;  // how the message shows the character
  };
  std::vector<Case> cases = {{"--vendor", "a/b", "'/'"}};
#ifdef _WIN32
  for (char c : std::string("\\*:<>?\"|")) cases.push_back({"--name", std::string("a") + c + "b", std::string("'") + c + "'"});
  cases.push_back({"--vendor", "tab\there", "the control character 0x09"});
  cases.push_back({"--version", "1.0 ", "a space"});
  cases.push_back({"--version", "1.0.", "'.'"});
#else
  cases.push_back({"--name", "a\\b", "'\\'"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    const std::string out = Path("out");
    const TResult r = Cli({"rip", "--signature", "-q", "-o", out, c.Option, c.Value, game});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(std::string("choose ") + (c.Value.empty() ? "a" : "another") + (std::string(c.Option) == "--version" ? " version" : "") + " with " + c.Option), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(out));
  }
  // Inside an archive saved under the user's own name, the names are not the system's.
  EXPECT_EQ(Cli({"rip", "--signature", "-q", "--name", "a*b", "-z", Path("mine.zip"), game}).Status, 0);
}

// Names from an archive reach the terminal with their control characters escaped: an escape
// sequence never acts, a carriage return or a tab never splits a line or a field.
TEST_F(CliTest, ReportsShowControlCharactersEscaped) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF",
                       .Data = "Manifest-Version: 1.0\nMIDlet-Name: Song\nMIDlet-Vendor: Ac\x1B[2Jme\nMIDlet-Version: 1.0\n"});
  a.Entries.push_back({.Name = "res/\x1B[31mred\r\t.bin", .Data = "\x89PNG" + std::string(20, 'p'), .Method = 0});
  std::string zip = BuildZip(a);
  zip[zip.find(std::string(20, 'p'))] ^= 1;  // a CRC mismatch, for the damage report
  const std::string game = Put("odd.jar", zip);
  const std::string shown = "res/\\x1B[31mred\\r\\t.bin";
  const auto raw = [](const std::string& Text) {
    return Text.find_first_of("\x1B\r\t") != std::string::npos;
  };
  TResult r = Cli({"list", "--signature", "-k", "png", game});
  EXPECT_EQ(r.Out.rfind("png\t" + shown + "\t0\t24\t", 0), 0u) << r.Out;
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\t'), 4);
  EXPECT_EQ(r.Out.find('\x1B'), std::string::npos) << r.Out;
  EXPECT_EQ(r.Err.rfind(game + ": " + shown + ": CRC-32 mismatch", 0), 0u) << r.Err;
  EXPECT_FALSE(raw(r.Err)) << r.Err;
  r = Cli({"info", game});
  EXPECT_NE(r.Out.find("\nVendor: Ac\\x1B[2Jme\n"), std::string::npos) << r.Out;
  r = Cli({"test", game});
  EXPECT_NE(r.Err.find(shown), std::string::npos) << r.Err;
  EXPECT_FALSE(raw(r.Err)) << r.Err;
  // JSON has its own escapes.
  r = Cli({"list", "--json", "--signature", "-k", "png", game});
  EXPECT_NE(r.Out.find("\"entry\":\"res/\\u001b[31mred\\u000d\\u0009.bin\""), std::string::npos) << r.Out;
}

// By default an archive whose manifest gives no names is named after its file; the window's
// rules name it " -  - ".
TEST_F(CliTest, AnArchiveWithoutNamesTakesItsFileName) {
  TFixtureArchive bare;
  bare.Entries.push_back({.Name = "res/a.bin", .Data = Midi("bare")});
  const std::string one = Put("one.jar", BuildZip(bare)), two = Put("two.v2.jar", BuildZip(bare));
  TResult r = Cli({"rip", "-q", "-o", Path("out"), one, two});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Tree(Path("out")), (std::map<std::string, std::string>{{"one/Midi's/one - File 01.mid", Midi("bare")},
                                                                  {"two.v2/Midi's/two.v2 - File 01.mid", Midi("bare")}}));
  r = Cli({"rip", "-q", "-z", Path("zips"), one, two});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::exists(Path("zips/one.zip")));
  EXPECT_TRUE(fs::exists(Path("zips/two.v2.zip")));
  r = Cli({"list", "-z", "x.zip", one});
  EXPECT_EQ(r.Out, "midi\tres/a.bin\t0\t" + std::to_string(Midi("bare").size()) + "\tone/Midi's/one - File 01.mid\n");
  // A name of the user's is not nameless.
  r = Cli({"rip", "-q", "--vendor", "Acme", "--version", "2", "-o", Path("named"), one});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Tree(Path("named")).count("Acme -  - 2/Midi's/Acme -  - 2 - File 01.mid"), 1u);
}

TEST_F(CliTest, AnArchiveWithoutAManifestNeedsAVersionOnWindows) {
  TFixtureArchive bare;
  bare.Entries.push_back({.Name = "res/a.png", .Data = "\x89PNG" + std::string(10, 'p')});
  const std::string game = Put("bare.jar", BuildZip(bare));
  TResult r = Cli({"rip", "--signature", "-q", "-o", Path("out"), game});
#ifdef _WIN32
  // " -  - " ends in a space: Windows would make a folder of another name.
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, game + ": the folder name ' -  - ' ends in a space, which a folder name may not end in here; "
                          "choose a version with --version\n");
  EXPECT_FALSE(fs::exists(Path("out")));
  r = Cli({"rip", "--signature", "-q", "-o", Path("out"), "--version", "1", game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Tree(Path("out")).size(), 1u);
#else
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Tree(Path("out")).count(" -  - /Png's/ -  -  - File 01.png"), 1u);
#endif
}

namespace {

// The archive's central record copied so that Records records point at its one local header.
std::string OneHeaderManyRecords(const std::string& Zip, int Records) {
  const std::size_t endAt = Zip.size() - 22;  // no comment
  const auto u32 = [&](std::size_t At) {
    return std::uint32_t(std::uint8_t(Zip[At])) | std::uint32_t(std::uint8_t(Zip[At + 1])) << 8 |
           std::uint32_t(std::uint8_t(Zip[At + 2])) << 16 | std::uint32_t(std::uint8_t(Zip[At + 3])) << 24;
  };
  const std::uint32_t dirSize = u32(endAt + 12), dirAt = u32(endAt + 16);
  std::string directory;
  for (int i = 0; i < Records; ++i) directory += Zip.substr(dirAt, dirSize);
  std::string end = Zip.substr(endAt);
  const auto put = [&](std::size_t At, std::uint32_t V, int Bytes) {
    for (int i = 0; i < Bytes; ++i) end[At + i] = static_cast<char>(V >> (8 * i));
  };
  put(8, static_cast<std::uint32_t>(Records), 2);
  put(10, static_cast<std::uint32_t>(Records), 2);
  put(12, static_cast<std::uint32_t>(directory.size()), 4);
  return Zip.substr(0, dirAt) + directory + end;
}

std::string Zip(std::vector<TFixtureEntry> Entries) {
  TFixtureArchive a;
  a.Entries = std::move(Entries);
  return BuildZip(a);
}

std::string Jar(std::vector<TFixtureEntry> Entries) {
  Entries.insert(Entries.begin(), {.Name = "META-INF/MANIFEST.MF",
                                   .Data = "Manifest-Version: 1.0\nMIDlet-Name: Bomb\nMIDlet-Vendor: Acme\n"
                                           "MIDlet-Version: 1.0\n"});
  return Zip(std::move(Entries));
}

}  // namespace

// Archives built to cost without bound: each bound holds, and is named with the archive, the
// entry and the bound, and the run ends 1; what lies within the bounds is still ripped.
TEST_F(CliTest, HostileArchivesAreBoundedAndNamed) {
  const std::string zeros(2 << 20, '\0');
  const std::string png = "\x89PNG" + std::string(20, 'p');
  struct {
    const char* What;
    std::string Archive;
    std::vector<std::string> Options;
    std::string Line;  // after "archive: "
    int Pieces;        // png pieces ripped
  } cases[] = {
      {"deflate bomb", Jar({{.Name = "res/bomb.bin", .Data = zeros}, {.Name = "res/a.png", .Data = png}}),
       {"--max-entry-size", "1M"},
       "res/bomb.bin: 2097152 bytes inflated, over the limit of 1 MiB an entry (--max-entry-size); passed over", 1},
      {"bzip2 bomb", Jar({{.Name = "res/bomb.bin", .Data = zeros, .Method = 12}, {.Name = "res/a.png", .Data = png}}),
       {"--max-entry-size", "1536k"},
       "res/bomb.bin: 2097152 bytes inflated, over the limit of 1536 KiB an entry (--max-entry-size); passed over", 1},
      {"over the scan's reach",
       Jar({{.Name = "res/a.png", .Data = png},
            {.Name = "res/huge.bin", .Data = png, .UncompressedSizeOverride = std::int64_t{3} << 30}}),
       {"--max-entry-size", "4G"},
       "res/huge.bin: 3221225472 bytes inflated, more than the 2 GiB an entry can be scanned in; passed over", 1},
      {"archive total",
       Jar({{.Name = "res/a.png", .Data = png + zeros}, {.Name = "res/b.png", .Data = png + zeros},
            {.Name = "res/c.png", .Data = png}}),
       {"--max-archive-size", "3M"},
       "res/b.png: the entries up to here inflate to 4194432 bytes, over the limit of 3 MiB an archive "
       "(--max-archive-size); this entry and those after it are passed over",
       1},
      {"one local header behind many records", OneHeaderManyRecords(Zip({{.Name = "res/a.png", .Data = png}}), 20),
       {},
       "res/a.png: its local header belongs to another entry ('res/a.png' uses it)", 1},
      {"manifest of empty lines",
       Zip({{.Name = "META-INF/MANIFEST.MF", .Data = std::string((1 << 20) + 1, '\n')},
            {.Name = "res/a.png", .Data = png}}),
       {},
       "META-INF/MANIFEST.MF: 1048577 bytes, over the limit of 1 MiB a manifest; its names are not read", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string game = Put(std::string(c.What) + ".jar", c.Archive);
    const std::string line = game + ": " + c.Line + "\n";
    const std::string out = Path(std::string(c.What) + "-out");
    std::vector<std::string> args = {"rip", "-q", "--signature", "-k", "png", "-o", out};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    // Names of the rip's own where the archive gives none.
    for (const char* a : {"--vendor", "V", "--name", "G", "--version", "1", game.c_str()}) args.push_back(a);
    TResult r = Cli(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(line), std::string::npos) << r.Err;
    EXPECT_EQ(Tree(out).size(), static_cast<size_t>(c.Pieces));
    if (std::string(c.What) == "manifest of empty lines") continue;  // test reads no names
    args = {"test"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    args.push_back(game);
    r = Cli(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(line), std::string::npos) << r.Err;
  }
  const std::string manifest = Path("manifest of empty lines.jar");
  const TResult r = Cli({"info", "--json", manifest});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find(",\"limits\":[{\"entry\":\"META-INF/MANIFEST.MF\",\"limit\":\"manifest-size\",\"bound\":1048576"),
            std::string::npos)
      << r.Out;
}

// A game of more pieces than the bound: the first are written, into folders or an archive, and
// the game ends 1 naming the entry where the bound was met.
TEST_F(CliTest, PiecesStopAtTheirBoundWithWhatWasWrittenKept) {
  std::string repeated;
  for (int i = 0; i < 50; ++i) repeated += "MThd";
  const std::string game = Put("many.jar", Jar({{.Name = "res/many.bin", .Data = repeated}}));
  const std::string line = game + ": res/many.bin: more pieces than the limit of 7 a game (--max-pieces); the first 7 are kept, no more\n";
  TResult r = Cli({"rip", "-q", "--signature", "-k", "midi", "--max-pieces", "7", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, line);
  EXPECT_EQ(Tree(Path("out")).size(), 7u);

  r = Cli({"rip", "-q", "--signature", "-k", "midi", "--max-pieces", "7", "-z", Path("many.zip"), game});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, line);
  zip::TLumZip saved;
  saved.Open(NativePath(Path("many.zip")));
  int files = 0;
  for (int i = 0; i < saved.Entries().Count(); ++i) files += !saved.Entries()[i].IsDirectory;
  EXPECT_EQ(files, 7);
}

// A count of one takes its noun in the singular, wherever the tool prints a count.
TEST_F(CliTest, ACountOfOneIsSingular) {
  const std::string png = "\x89PNG" + std::string(20, 'p');
  struct TCase {
    const char* Name;
    std::string Archive;
    std::vector<std::string> Args;
    std::string Said;  // after the archive's name and ": ", on Out or Err
  } cases[] = {
      {"one piece", Jar({{.Name = "res/a.bin", .Data = png}}), {"rip", "--signature", "-k", "png", "-o", Path("one")},
       "1 piece (png 1)\n"},
      {"two pieces", Jar({{.Name = "res/a.bin", .Data = png + png}}), {"rip", "--signature", "-k", "png", "-o", Path("two")},
       "2 pieces (png 2)\n"},
      {"one entry", Zip({{.Name = "res/a.bin", .Data = png}}), {"test"}, "1 entry, all whole and right\n"},
      {"one piece kept", Jar({{.Name = "res/a.bin", .Data = png + png}}),
       {"rip", "-q", "--signature", "-k", "png", "--max-pieces", "1", "-o", Path("kept")},
       "res/a.bin: more pieces than the limit of 1 a game (--max-pieces); the first 1 is kept, no more\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string game = Put(std::string(c.Name) + ".jar", c.Archive);
    c.Args.push_back(game);
    const TResult r = Cli(c.Args);
    EXPECT_EQ(r.Out + r.Err, game + ": " + c.Said);
  }
}

TEST_F(CliTest, BoundOptionsTakeSizes) {
  const std::string game = Put("g.jar", Game("Acme", "G", 1));
  for (const char* size : {"100000", "64k", "256M", "2G", "3g"}) EXPECT_EQ(Cli({"test", "--max-entry-size", size, game}).Status, 0) << size;
  for (const char* size : {"0", "", "1.5M", "M", "2GB", "-1", "99999999999999999"}) {
    const TResult r = Cli({"test", "--max-archive-size", size, game});
    EXPECT_EQ(r.Status, 2) << size;
    EXPECT_NE(r.Err.find("--max-archive-size"), std::string::npos) << r.Err;
  }
}

// A fake MIDI header whose length runs past its entry hides none of the real files behind it.
TEST_F(CliTest, AFakeHeaderLosesNoRealPieceAfterIt) {
  const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string("MTrk\0\0\0\4\0\xFF\x2F\0", 12);
  const std::string fake = std::string("MThd\x7F\xFF\xFF\xF0\0\0\0\1\0\x60", 14);
  const std::string game = Put("fake.jar", Jar({{.Name = "res/s.bin", .Data = fake + midi + midi}}));
  const TResult r = Cli({"rip", "-k", "midi", "-o", Path("out"), game});
  EXPECT_EQ(r.Status, 0) << r.Err;
  const auto files = Tree(Path("out"));
  ASSERT_EQ(files.size(), 2u);
  for (const auto& [name, bytes] : files) EXPECT_EQ(bytes, midi) << name;
}

// test checks the archive's structure besides each entry: a fault of it is named and ends 1. The
// rip takes the entries the local headers give where the directory cannot serve, and says so.
TEST_F(CliTest, TestChecksTheStructureAndTheRipScansABrokenDirectory) {
  const std::string png = "\x89PNG" + std::string(20, 'p');
  const std::string full = Jar({{.Name = "res/a.png", .Data = png, .Method = 0}});
  const size_t endAt = full.size() - 22;
  const auto patched = [&](size_t At, std::uint32_t Value, int Bytes) {
    std::string s = full;
    for (int i = 0; i < Bytes; ++i) s[At + i] = static_cast<char>(Value >> (8 * i));
    return s;
  };
  const size_t local = full.find("res/a.png") - 30;
  const std::string noEnd = "no end record (cut short?): the entries were found by their local headers";
  const std::string broken = "the end record's directory cannot be read: the entries were found by their local headers";
  struct {
    const char* What;
    std::string Bytes;
    std::string Line;  // of test, after "archive: "
    bool RipNamesIt;   // the same line from the rip, which ends 1
  } cases[] = {
      {"cut", full.substr(0, full.size() - 10), noEnd, true},
      {"claims more", patched(endAt + 8, 3, 2), broken, true},
      {"directory past the end", patched(endAt + 16, static_cast<std::uint32_t>(full.size()) + 9, 4), broken, true},
      {"misplaced", full.substr(0, endAt) + "gap!" + full.substr(endAt),
       "the directory does not end where the end record starts", false},
      {"local method", patched(local + 8, 8, 2),
       "res/a.png: its local header disagrees with its central record (method 8 against 0)", false},
      {"local name", patched(local + 30, 'R', 1),
       "res/a.png: its local header disagrees with its central record (name 'Res/a.png')", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string game = Put(std::string(c.What) + ".jar", c.Bytes);
    TResult r = Cli({"test", game});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(game + ": " + c.Line + "\n"), std::string::npos) << r.Err;
    const std::string out = Path(std::string(c.What) + "-out");
    r = Cli({"rip", "-q", "--signature", "-k", "png", "-o", out, game});
    EXPECT_EQ(r.Status, c.RipNamesIt ? 1 : 0) << r.Err;
    EXPECT_EQ(r.Err, c.RipNamesIt ? game + ": " + c.Line + "\n" : "");
    EXPECT_EQ(Tree(out).size(), 1u);
  }
  const TResult r = Cli({"test", "--json", Path("cut.jar")});
  EXPECT_NE(r.Out.find(",\"structure\":\"" + noEnd + "\""), std::string::npos) << r.Out;
}
