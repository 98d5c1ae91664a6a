/*
 * Checks how a rip's output is named, from raw strings to finished paths, and how a piece's bytes
 * are cut before they are written. Vendor, name and version are joined into a base, the output
 * mode turns that base into a game folder with a category folder below it, and a number and
 * extension complete the file name. The number ledger and the piece writer are tested apart from
 * this, in memory. Tables pair inputs with the exact strings expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "rtl/Paths.h"
#include "ripper/Naming.h"
#include "ripper/PieceWriter.h"
#include "rtl/Streams.h"
#include "TestStreams.h"

using namespace ripper;

// The cut comes first and the trim second: "Acme: Games" ends at the colon, and " :x" leaves a
// single space that Trim then removes. Characters such as *, = and | do not end a name.
TEST(Naming, CleaningStopsAtTheFirstForbiddenCharacterThenTrims) {
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"Acme: Games", "Acme"}, {"Super/Run 2", "Super"}, {"1.0?beta", "1.0"}, {"a=b", "a=b"},
      {"Foo*", "Foo*"},
      {"  Acme  ", "Acme"},    {" :x", ""},              {"back\\slash", "back"}, {"semi;colon", "semi"},
      {"<tag>", ""},           {"quote\"bar|", "quote\"bar|"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::Trim(CleanNamePart(c.In)), c.Out) << c.In;
  EXPECT_EQ(CleanNamePart(" :x"), " ");  // trimming is a step of its own
}

TEST(Naming, BaseFolderAndFileNames) {
  // Empty parts keep both separators, so the result is " - " twice with nothing around or between.
  EXPECT_EQ(BaseName("", "", ""), " -  - ");
  const std::string base = BaseName("Acme", "Space Run", "1.0.2");
  EXPECT_EQ(base, "Acme - Space Run - 1.0.2");
  // The source path counts only in omSourceFolder, where ".." is resolved. omThisFolder ignores it
  // and takes the given folder with or without a closing backslash; omZipFile uses neither and
  // gives a relative path.
  struct Case {
    TOutputMode Mode;
    std::string Source, Folder, Expected;
  } cases[] = {
      {TOutputMode::omSourceFolder, "C:\\Games\\space.jar", "ignored",
       "C:\\Games\\Acme - Space Run - 1.0.2\\Midi's\\"},
      {TOutputMode::omSourceFolder, "C:\\Games\\x\\..\\space.jar", "", "C:\\Games\\Acme - Space Run - 1.0.2\\Midi's\\"},
      {TOutputMode::omThisFolder, "C:\\Games\\space.jar", "C:\\Temp", "C:\\Temp\\Acme - Space Run - 1.0.2\\Midi's\\"},
      {TOutputMode::omThisFolder, "", "C:\\Temp\\", "C:\\Temp\\Acme - Space Run - 1.0.2\\Midi's\\"},
      {TOutputMode::omZipFile, "C:\\Games\\space.jar", "C:\\Temp", "Acme - Space Run - 1.0.2\\Midi's\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(PieceFolder(c.Mode, c.Source, c.Folder, base, mkMidi), c.Expected);
  EXPECT_EQ(PieceFileName(cases[0].Expected, base, 1, ".mid"),
            "C:\\Games\\Acme - Space Run - 1.0.2\\Midi's\\Acme - Space Run - 1.0.2 - File 01.mid");
  // Two digits are a minimum width, not a limit: 7 is padded to 07 while 1000 stays whole.
  struct Number {
    int N;
    std::string Text;
  } numbers[] = {{1, "01"}, {7, "07"}, {10, "10"}, {123, "123"}, {1000, "1000"}};
  for (const auto& n : numbers) EXPECT_EQ(PieceFileName("", "B", n.N, ".png"), "B - File " + n.Text + ".png");
}

// The game's folder holds the category folders; in the new archive the entry's name is the file's
// with "/", as list shows it.
TEST(Naming, APieceNamesItsFolderFileAndArchiveEntry) {
  const std::string base = "V - N - 1";
  struct Case {
    TOutputMode Mode;
    std::string Game, File;
  } cases[] = {
      {TOutputMode::omSourceFolder, "C:\\Games\\V - N - 1\\", "C:\\Games\\V - N - 1\\Amr's\\V - N - 1 - File 12.amr"},
      {TOutputMode::omThisFolder, "D:\\Out\\V - N - 1\\", "D:\\Out\\V - N - 1\\Amr's\\V - N - 1 - File 12.amr"},
      {TOutputMode::omZipFile, "V - N - 1\\", "V - N - 1\\Amr's\\V - N - 1 - File 12.amr"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameFolder(c.Mode, "C:\\Games\\g.jar", "D:\\Out", base), c.Game);
    const TPieceNames n = PieceNames(c.Mode, "C:\\Games\\g.jar", "D:\\Out", base, mkAmr, 12);
    EXPECT_EQ(n.Folder, c.Game + "Amr's\\");
    EXPECT_EQ(n.File, c.File);
  }
  EXPECT_EQ(PieceNames(TOutputMode::omZipFile, "", "", base, mkAmr, 3).Entry, "V - N - 1/Amr's/V - N - 1 - File 03.amr");
}

TEST(Naming, ALedgerNeverHandsOutATakenNumber) {
  // FirstFree only looks and Take marks a number as used, so asking again without a Take gives the
  // same answer.
  TNumberLedger numbers;
  EXPECT_EQ(numbers.FirstFree(7), 7);
  for (int n : {1, 2, 3}) numbers.Take(n);
  EXPECT_EQ(numbers.FirstFree(1), 4);  // a later entry's first piece goes on after the earlier ones
  EXPECT_EQ(numbers.FirstFree(2), 4);
  numbers.Take(5);
  EXPECT_EQ(numbers.FirstFree(4), 4);  // a gap is used
  numbers.Take(4);
  EXPECT_EQ(numbers.FirstFree(1), 6);
  EXPECT_EQ(numbers.FirstFree(9), 9);
  // Past the highest number a piece may carry, the count goes on rather than reuse a name.
  for (int n = 6; n <= MaxPieceNumber + 1; ++n) numbers.Take(n);
  EXPECT_EQ(numbers.FirstFree(5), MaxPieceNumber + 2);
  // Holds only while MaxPieceNumber + 1 is below 1500; otherwise the loop above would have taken
  // this number too.
  EXPECT_EQ(numbers.FirstFree(1500), 1500);
}

TEST(PieceWriter, MidiIsCutAfterItsLastEndOfTrackOnly) {
  // The explicit length keeps the closing zero byte, which a plain literal would lose as its
  // terminator.
  const std::string eot("\xFF\x2F\x00", 3);
  const std::string head = "MThd" + std::string(10, 'h');
  struct Case {
    const char* What;
    TMediaKind Kind;
    std::string Piece, Written;
  } cases[] = {
      {"ends with the event", mkMidi, head + eot, head + eot},
      {"bytes after the last event are dropped", mkMidi, head + eot + "mid" + eot + std::string(100, 'x'),
       head + eot + "mid" + eot},
      {"no event: whole", mkMidi, head + "no end", head + "no end"},
      {"event cut off at the end: up to the last whole one", mkMidi, head + eot + "ab\xFF\x2F", head + eot},
      {"other kinds are never trimmed", mkPng, "\x89PNG" + eot + "tail", "\x89PNG" + eot + "tail"},
  };
  for (const auto& c : cases) {
    rtl::TMemoryStream out;
    WritePiece(c.Kind, reinterpret_cast<const std::uint8_t*>(c.Piece.data()), static_cast<std::int32_t>(c.Piece.size()),
               out);
    EXPECT_EQ(testing_support::Contents(out), c.Written) << c.What;
  }
}
