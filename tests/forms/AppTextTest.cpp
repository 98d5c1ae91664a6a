#include <gtest/gtest.h>

#include "forms/AppText.h"

using namespace forms;

TEST(AppText, TitleIsTheFileNameUpToItsFirstFullStop) {
  const struct {
    const char* Path;
    const char* Title;
  } cases[] = {
      {"VOXLET.EXE", "Voxlet"},
      {"C:\\Program Files\\Voxlet\\VOXLET.EXE", "Voxlet"},
      {"C:\\v1.2\\Tool.Setup.exe", "Tool"},  // a full stop in a folder does not count
      {"aBC.exe", "abc"},                      // the first letter is kept as it is
      {"\xC9TAT.EXE", "\xC9tat"},
      {"NOEXT", "Noext"},
      {"X.EXE", "X"},
      {".EXE", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.Path), c.Title) << c.Path;
}

TEST(AppText, ErrorReportAddsAFullStopOnlyAfterCharactersAboveIt) {
  const struct {
    const char* Message;
    const char* Text;
  } cases[] = {
      {"Erreur de lecture du flux", "Erreur de lecture du flux."},
      {"", ""},
      {"done.", "done."},
      {"trailing ", "trailing "},
      {"bang!", "bang!"},
      {"(paren)", "(paren)"},
      {"a-", "a-"},        // 0x2D sorts before the full stop
      {"a/", "a/."},       // 0x2F sorts after it
      {"a0", "a0."},
      {"M\xE9moire insuffisant\xE9", "M\xE9moire insuffisant\xE9."},  // not a signed compare
      {"tab\t", "tab\t"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorReportText(c.Message), c.Text) << c.Message;
}
