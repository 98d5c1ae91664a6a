#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/Masks.h"

using namespace rtl;

TEST(Masks, Matching) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Matches;
  } cases[] = {
      {"dir\\a.txt", "*.txt", true},          // "*" runs over backslashes
      {"dir\\sub\\b.TXT", "*.txt", true},     // case is ignored
      {"a.txt", "*.TxT", true},
      {"a.txt.bak", "*.txt", false},
      {"", "*", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abbbc", "a*b*c", true},
      {"abcd", "a*c", false},
      {"File 01.mid", "File [0-9][0-9].mid", true},
      {"File 0A.mid", "File [0-9][0-9].mid", false},
      {"b.png", "[!a]*", true},
      {"a.png", "[!a]*", false},
      {"A.png", "[!a]*", false},   // the set ignores case too
      {"x.png", "[a-c,x]*", true},
      {"-", "[-]", true},          // a lone "-" is a member, not a range
      {"]", "[]]", true},          // "]" right after "[" is a member
      {"anything", "", false},     // the empty mask matches nothing at all
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " / " << c.Mask;
}

TEST(Masks, InvalidMasksRaiseTheirOwnError) {
  for (const char* mask : {"[abc", "*[", "[a-]", "[!", "a[b-"}) {
    // Raised whatever the name, even one that would fail before the bad part.
    EXPECT_THROW(MatchesMask("zzz", mask), EMaskException) << mask;
    try {
      MatchesMask("x", mask);
    } catch (const EMaskException& e) {
      EXPECT_NE(e.Message().find("masque incorrect"), std::string::npos) << e.Message();
    }
  }
}
