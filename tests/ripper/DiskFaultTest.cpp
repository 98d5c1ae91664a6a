// A disk that fails during a rip: the platform's error ends the run, every file written before
// stays intact, and no half-written archive is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "ScriptedFrontEnd.h"
#include "TestFiles.h"
#include "TestStreams.h"
#include "ZipBuilder.h"
#include "ripper/DiskOutput.h"
#include "ripper/RipRun.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "zip/LumZip.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

using namespace ripper;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Eight PNG pieces of 20 KiB of noise each (nothing a compressor can shrink) in one stored entry.
std::string EightPieces() {
  std::string media;
  unsigned x = 12345;
  for (int i = 0; i < 8; ++i) {
    media += "\x89PNG";
    for (int k = 0; k < 20 * 1024 - 4; ++k) {
      x = x * 1103515245u + 12345u;
      media += static_cast<char>((x >> 16) & 0x7F);  // no 0x89, so no signature inside
    }
  }
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = "x\nMIDlet-Name: Big\nMIDlet-Vendor: V\nMIDlet-Version: 1\n"});
  a.Entries.push_back({.Name = "media.bin", .Data = media, .Method = 0});
  return BuildZip(a);
}

#ifndef _WIN32
// While it lives, no file of this process may grow past Limit bytes; writes beyond fail as on
// a full disk (the signal that would end the process is ignored).
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Limit) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit lower = FOld;
    lower.rlim_cur = Limit;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FOldHandler);
  }

private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};
#endif

struct DiskFaultTest : ::testing::Test {
  TTempFolder Dir;
  std::string Source = Dir.File("big.jar");
  zip::TLumZip Engine;
  TScriptedFrontEnd FrontEnd;
  void SetUp() override { WriteFileBytes(Source, EightPieces()); }
  // A small piece, read whole.
  const std::string Piece = "\x89PNG piece";
  TPieceBytes PieceBytes() const {
    TPieceBytes bytes;
    bytes.Data = reinterpret_cast<const std::uint8_t*>(Piece.data());
    bytes.Length = static_cast<std::int32_t>(Piece.size());
    bytes.Ok = true;
    return bytes;
  }
};

}  // namespace

#ifndef _WIN32
TEST_F(DiskFaultTest, AFullDiskEndsAFolderRipAndKeepsWhatWasWritten) {
  const std::string out = Dir.File("out");
  try {
    TFileSizeLimit limit(30 * 1024);  // each piece fits; the archive and its copies are read only
    RipRun({Source, TMediaKinds({mkPng}), TOutputMode::omThisFolder, out}, Engine, FrontEnd);
    // Every piece is below the limit: the run goes through.
  } catch (const rtl::Exception& e) {
    FAIL() << e.Message();
  }
  const std::string folder = NativePath(out + "\\V - Big - 1\\Png's");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 8);

  // Now a limit below one piece: the first file is cut, and the error ends the run.
  const std::string out2 = Dir.File("out2");
  try {
    TFileSizeLimit limit(10 * 1024);
    RipRun({Source, TMediaKinds({mkPng}), TOutputMode::omThisFolder, out2}, Engine, FrontEnd);
    FAIL() << "no error";
  } catch (const rtl::EWriteError& e) {
    EXPECT_EQ(e.Message(), "Erreur d'\xE9" "criture du flux");
  }
  const std::string folder2 = NativePath(out2 + "\\V - Big - 1\\Png's");
  ASSERT_EQ(std::distance(fs::directory_iterator(folder2), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::file_size(fs::directory_iterator(folder2)->path()), 10u * 1024);  // the partly written one stays
}

TEST_F(DiskFaultTest, AFullDiskDuringTheSaveLeavesNoHalfArchiveAndTheOldFileIntact) {
  const std::string target = Dir.File("saved.zip");
  WriteFileBytes(target, "the user's old file");
  FrontEnd.ZipFile = target;
  {
    TFileSizeLimit limit(50 * 1024);  // the archive of 160 KiB cannot be written out
    EXPECT_THROW(RipRun({Source, TMediaKinds({mkPng}), TOutputMode::omZipFile, ""}, Engine, FrontEnd),
                 rtl::EWriteError);
  }
  EXPECT_EQ(ReadFileBytes(target), "the user's old file");
  size_t files = 0;
  for (const auto& item : fs::directory_iterator(NativePath(Dir.Path()))) files += item.is_regular_file();
  EXPECT_EQ(files, 2u);  // big.jar and the old file: no temporary left
}
#endif

TEST_F(DiskFaultTest, AFolderThatVanishesBetweenPiecesIsMadeAgain) {
  const std::string out = Dir.File("out");
  TDiskOutput output(TOutputMode::omThisFolder, Source, out, "B");
  const TPieceBytes bytes = PieceBytes();
  output.Put(mkPng, 1, {0, bytes.Length}, bytes);
  fs::remove_all(NativePath(out));
  output.Put(mkPng, 2, {0, bytes.Length}, bytes);
  ASSERT_EQ(output.Written().size(), 2u);
  EXPECT_EQ(ReadFileBytes(output.Written()[1]), Piece);
  // An unread piece still gets its (empty) file and its number.
  TPieceBytes unread;
  output.Put(mkPng, 1, {0, 10}, unread);
  ASSERT_EQ(output.Written().size(), 3u);
  EXPECT_EQ(ReadFileBytes(output.Written()[2]), "");
}

TEST_F(DiskFaultTest, WholePiecesAreNamedAtTheCommitAndNumberOnPastANameTakenMeanwhile) {
  const std::string out = Dir.File("out");
  rtl::TPendingFiles pending;
  TDiskOutput output(TOutputMode::omThisFolder, Source, out, "B");
  output.WriteWhole(&pending);
  const TPieceBytes bytes = PieceBytes();
  output.Put(mkPng, 1, {0, bytes.Length}, bytes);
  output.Put(mkPng, 1, {0, bytes.Length}, bytes);
  ASSERT_EQ(output.Written().size(), 2u);
  const std::string first = output.Written()[0], second = output.Written()[1];
  EXPECT_FALSE(fs::exists(NativePath(first)));  // not named before the commit
  WriteFileBytes(first, "another writer's");
  output.Commit();
  // Each piece takes the first free name from its own number up, as it finds the folder.
  std::string third = second;
  third.replace(third.rfind("02"), 2, "03");
  EXPECT_EQ(output.Written(), (std::vector<std::string>{second, third}));
  EXPECT_EQ(ReadFileBytes(first), "another writer's");
  EXPECT_EQ(ReadFileBytes(second), Piece);
  EXPECT_EQ(ReadFileBytes(third), Piece);
  EXPECT_EQ(output.Renamed(), (std::vector<std::pair<std::string, std::string>>{{first, second}, {second, third}}));
  EXPECT_EQ(std::distance(fs::directory_iterator(NativePath(rtl::ExtractFilePath(first))), fs::directory_iterator()), 3);
}

// A copy waits for its piece and goes under the name the piece gets, in its own folder: a number
// whose copy's name is taken by then is passed over too, and nothing standing there is replaced.
TEST_F(DiskFaultTest, ACopyTakesTheNameItsPieceGetsAtTheCommit) {
  const std::string out = Dir.File("out");
  rtl::TPendingFiles pending;
  TDiskOutput output(TOutputMode::omThisFolder, Source, out, "B");
  output.WriteWhole(&pending);
  const TPieceBytes bytes = PieceBytes();
  std::vector<std::string> copies;
  for (const std::string copy : {"first copy", "second copy"}) {
    output.Put(mkPng, 1, {0, bytes.Length}, bytes);
    copies.push_back(output.PutCopy("Copies", ".c", std::vector<std::uint8_t>(copy.begin(), copy.end())));
  }
  const std::string pieces = rtl::ExtractFilePath(output.Written()[0]), folder = out + "\\B\\Copies\\";
  const auto name = [](const std::string& Folder, const char* Number, const char* Extension) {
    return Folder + "B - File " + Number + ".png" + Extension;
  };
  EXPECT_EQ(copies, (std::vector<std::string>{name(folder, "01", ".c"), name(folder, "02", ".c")}));
  EXPECT_FALSE(fs::exists(NativePath(copies[0])));  // not named before its piece
  WriteFileBytes(name(pieces, "01", ""), "another writer's");
  WriteFileBytes(name(folder, "03", ".c"), "a stale copy");
  output.Commit();
  EXPECT_EQ(output.Written(), (std::vector<std::string>{name(pieces, "02", ""), name(pieces, "04", "")}));
  EXPECT_EQ(ReadFileBytes(name(folder, "02", ".c")), "first copy");
  EXPECT_EQ(ReadFileBytes(name(folder, "03", ".c")), "a stale copy");
  EXPECT_EQ(ReadFileBytes(name(folder, "04", ".c")), "second copy");
  EXPECT_FALSE(fs::exists(NativePath(name(pieces, "03", ""))));
  EXPECT_EQ(output.Renamed(), (std::vector<std::pair<std::string, std::string>>{
                                  {name(pieces, "01", ""), name(pieces, "02", "")},
                                  {name(folder, "01", ".c"), name(folder, "02", ".c")},
                                  {name(pieces, "02", ""), name(pieces, "04", "")},
                                  {name(folder, "02", ".c"), name(folder, "04", ".c")}}));
  EXPECT_EQ(std::distance(fs::directory_iterator(NativePath(folder)), fs::directory_iterator()), 3);
}

TEST_F(DiskFaultTest, AGameOfMoreWholePiecesThanOneSyncTakesKeepsTheirOrderAndNumbersOnPastANameTaken) {
  const std::string out = Dir.File("out");
  rtl::TPendingFiles pending;
  TDiskOutput output(TOutputMode::omThisFolder, Source, out, "B");
  output.WriteWhole(&pending);
  // Two batches of pieces go on the disk and get their names while the rip goes on, a third at
  // the commit; each piece has bytes of its own.
  const int count = 2 * 4096 + 10;
  const auto bytesOf = [](int I) { return "\x89PNG " + std::to_string(I); };
  for (int i = 0; i < count; ++i) {
    const std::string piece = bytesOf(i);
    TPieceBytes bytes;
    bytes.Data = reinterpret_cast<const std::uint8_t*>(piece.data());
    bytes.Length = static_cast<std::int32_t>(piece.size());
    bytes.Ok = true;
    output.Put(mkPng, 1, {0, bytes.Length}, bytes);
  }
  const std::vector<std::string> planned = output.Written();
  ASSERT_EQ(planned.size(), static_cast<std::size_t>(count));
  // A name of the second batch, taken by another writer before that batch is named.
  WriteFileBytes(planned[5000], "another writer's");
  output.Commit();
  const std::vector<std::string>& written = output.Written();
  ASSERT_EQ(written.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(written[4999], planned[4999]);
  EXPECT_EQ(written[5000], planned[5001]);
  EXPECT_EQ(written[count - 2], planned[count - 1]);
  for (int i = 0; i < count; ++i) ASSERT_EQ(ReadFileBytes(written[i]), bytesOf(i)) << written[i];
  EXPECT_EQ(ReadFileBytes(planned[5000]), "another writer's");
  EXPECT_EQ(std::distance(fs::directory_iterator(NativePath(rtl::ExtractFilePath(written[0]))), fs::directory_iterator()),
            count + 1);
}

TEST_F(DiskFaultTest, ATargetFolderThatVanishesBeforeTheSave) {
  fs::create_directories(NativePath(Dir.File("gone")));
  const std::string target = Dir.File("gone\\saved.zip");
  FrontEnd.ZipFile = target;
  struct TVanishing : TScriptedFrontEnd {
    std::string Folder;
    bool ChooseZipFile(const std::string& Base, std::string& FileName) override {
      const bool ok = TScriptedFrontEnd::ChooseZipFile(Base, FileName);
      fs::remove_all(Folder);
      return ok;
    }
  } frontEnd;
  frontEnd.ZipFile = target;
  frontEnd.Folder = NativePath(Dir.File("gone"));
  EXPECT_THROW(RipRun({Source, TMediaKinds({mkPng}), TOutputMode::omZipFile, ""}, Engine, frontEnd), rtl::EFCreateError);
  EXPECT_FALSE(fs::exists(frontEnd.Folder));
}
