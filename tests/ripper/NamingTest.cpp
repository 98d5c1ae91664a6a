#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rtl/Paths.h"
#include "ripper/Naming.h"
#include "ripper/PieceWriter.h"
#include "rtl/Streams.h"
#include "TestStreams.h"

using namespace ripper;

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
  EXPECT_EQ(BaseName("", "", ""), " -  - ");
  const std::string base = BaseName("Acme", "Space Run", "1.0.2");
  EXPECT_EQ(base, "Acme - Space Run - 1.0.2");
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
  struct Number {
    int N;
    std::string Text;
  } numbers[] = {{1, "01"}, {7, "07"}, {10, "10"}, {123, "123"}, {1000, "1000"}};
  for (const auto& n : numbers) EXPECT_EQ(PieceFileName("", "B", n.N, ".png"), "B - File " + n.Text + ".png");
}

TEST(Naming, FreeNameSearchNeverHandsOutATakenName) {
  std::set<std::string> taken;
  const auto isTaken = [&](const std::string& N) { return taken.count(N) > 0; };
  const auto name = [](int N) { return PieceFileName("F\\", "B", N, ".png"); };
  EXPECT_EQ(FindFreeName("F\\", "B", 7, ".png", isTaken).Name, name(7));
  for (int n = 1; n <= 3; ++n) taken.insert(name(n));
  const TFreeName next = FindFreeName("F\\", "B", 1, ".png", isTaken);
  EXPECT_EQ(next.Name, name(4));
  EXPECT_EQ(next.Number, 4);
  // Past the highest number the count goes on rather than reuse a name.
  for (int n = 1; n <= MaxPieceNumber + 1; ++n) taken.insert(name(n));
  EXPECT_EQ(FindFreeName("F\\", "B", 5, ".png", isTaken).Name, name(MaxPieceNumber + 2));
  EXPECT_EQ(FindFreeName("F\\", "B", 1500, ".png", isTaken).Name, name(1500));
}

TEST(PieceWriter, MidiIsCutAfterItsLastEndOfTrackOnly) {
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
