#include <gtest/gtest.h>

#include "rtl/Text.h"

using namespace rtl;

TEST(Text, CompareIgnoresCaseAndOrders) {
  EXPECT_EQ(AnsiCompareText("Midi's", "MIDI'S"), 0);
  EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
  EXPECT_GT(AnsiCompareText("abd", "ABC"), 0);
  EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
  EXPECT_GT(AnsiCompareText("abc", "AB"), 0);
  EXPECT_EQ(AnsiCompareText("", ""), 0);
  EXPECT_TRUE(AnsiSameText("\xC0\xC9\xD6", "\xE0\xE9\xF6"));
}

TEST(Text, LowerCaseCoversTheAnsiLetters) {
  EXPECT_EQ(AnsiLowerCase("Voxlet.EXE"), "voxlet.exe");
  EXPECT_EQ(AnsiLowerCase("\xC9T\xC9"), "\xE9t\xE9");
  EXPECT_EQ(AnsiLowerCase("1-2_3"), "1-2_3");
}
