#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Streams.h"
#include "rtl/StringList.h"

using namespace rtl;

namespace {

std::vector<std::string> Lines(const TStringList& L) { return {L.begin(), L.end()}; }

}  // namespace

TEST(StringList, TextIsSplitAtEveryKindOfLineBreak) {
  struct Case {
    std::string Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two breaks
      {"\n\n", {"", ""}},
      {"x\r\r\ny", {"x", "", "y"}},
      {std::string("nul\0inside\nz", 12), {std::string("nul\0inside", 10), "z"}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetText(c.Text);
    EXPECT_EQ(Lines(l), c.Lines) << "text: " << ::testing::PrintToString(c.Text);
  }
}

TEST(StringList, TextJoinsLinesWithCrLf) {
  TStringList l;
  l.Add("a");
  l.Add("");
  l.Add("b");
  EXPECT_EQ(l.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, IndexOfIgnoresCaseAndFindsTheFirstDuplicate) {
  TStringList l;
  l.Add("META-INF\\MANIFEST.MF");
  l.Add("res\\Title.png");
  l.Add("RES\\title.PNG");
  EXPECT_EQ(l.IndexOf("meta-inf\\manifest.mf"), 0);
  EXPECT_EQ(l.IndexOf("res\\title.png"), 1);
  EXPECT_EQ(l.IndexOf("res\\title.pn"), -1);
  EXPECT_EQ(l.IndexOf(""), -1);
  l.Add("Caf\xC9.txt");
  EXPECT_EQ(l.IndexOf("caf\xE9.TXT"), 3);
}

TEST(StringList, BadIndexRaisesTheListError) {
  TStringList l;
  l.Add("only");
  try {
    (void)l[5];
    FAIL() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "Index de liste hors limites (5)");
  }
  EXPECT_THROW(l.Delete(1), EStringListError);
  EXPECT_THROW(l.Insert(-1, "x"), EStringListError);
  l.Insert(1, "end");  // inserting at Count appends
  l.Delete(0);
  EXPECT_EQ(Lines(l), std::vector<std::string>{"end"});
}

TEST(StringList, LoadFromStreamReadsFromThePosition) {
  TMemoryStream s;
  const std::string text = "skip\r\nName: x\nVendor: y\r";
  s.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  s.SetPosition(6);
  TStringList l;
  l.Add("old");
  l.LoadFromStream(s);
  EXPECT_EQ(Lines(l), (std::vector<std::string>{"Name: x", "Vendor: y"}));
}
