// The helper components on the real main window: drops load like "Load", the system menu carries
// the always-on-top item, and the browse button fills the folder edit.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "app/GuiSupport.h"
#include "components/BrowserWindow.h"
#include "components/DropHandle.h"
#include "forms/Robot.h"

using namespace testing_support;
using forms::TEdit;
using forms::TListView;

namespace {

void Drop(app::TFrmMain& F, const std::vector<std::string>& Paths) {
  SendMessageA(F.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropHandle(Paths, POINT{20, 20})), 0);
}

std::vector<std::string> Values(app::TFrmMain& F) {
  std::vector<std::string> v;
  for (int row = 0; row < 4; ++row) v.push_back(F.Control<TListView>("ListProps").SubItem(row, 0));
  return v;
}

std::string MenuText(HMENU Menu, UINT Position) {
  char text[128] = {};
  GetMenuStringA(Menu, Position, text, sizeof text, MF_BYPOSITION);
  return text;
}

}  // namespace

TEST(MainWindowComponents, ADropLoadsTheFirstFileLikeLoad) {
  app::TFrmMain& f = SharedMain();
  TTempFolder folder;
  const std::string game = folder.File("space.jar"), other = folder.File("other.jar");
  WriteFile(game, GameJar("Acme", "Space Run", "1.0.2"));
  WriteFile(other, GameJar("Other", "Game", "2"));
  const struct {
    const char* What;
    std::vector<std::string> Paths;
    std::string Source;
    std::vector<std::string> Values;
  } cases[] = {
      {"three files: only the first counts", {game, other, folder.Path()}, game,
       {"Space Run", "Acme", "1.0.2", std::to_string(ReadFile(game).size()) + " bytes"}},
      {"a folder: nothing to read", {folder.Path()}, folder.Path(), {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Drop(f, c.Paths);
    EXPECT_EQ(f.Control<TEdit>("EdtSrc").Text(), c.Source);
    EXPECT_EQ(Values(f), c.Values);
  }
}

TEST(MainWindowComponents, TheSystemMenuKeepsTheWindowOnTopOnRequest) {
  app::TFrmMain& f = SharedMain();
  HMENU menu = GetSystemMenu(f.Handle(), FALSE);
  // The item and its separator stand right in front of "Close".
  int at = 0;
  while (at < GetMenuItemCount(menu) && GetMenuItemID(menu, at) != 1002) ++at;
  ASSERT_LT(at + 2, GetMenuItemCount(menu));
  EXPECT_EQ(MenuText(menu, at), "Toujours visible");
  EXPECT_EQ(GetMenuItemID(menu, at + 1), 1003u);
  EXPECT_EQ(GetMenuItemID(menu, at + 2), static_cast<UINT>(SC_CLOSE));
  EXPECT_EQ(GetMenuState(menu, 1002, MF_BYCOMMAND) & MF_CHECKED, 0u);
  for (bool on : {true, false}) {
    SendMessageA(f.Handle(), WM_SYSCOMMAND, 1002, 0);
    EXPECT_EQ((GetWindowLongA(f.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, on);
    EXPECT_EQ((GetMenuState(menu, 1002, MF_BYCOMMAND) & MF_CHECKED) != 0, on);
  }
}

TEST(MainWindowComponents, BrowseFillsTheFolderEditAndCancelKeepsIt) {
  app::TFrmMain& f = SharedMain();
  TTempFolder folder;
  const std::string chosen = folder.File("chosen");
  ASSERT_TRUE(CreateDirectoryA(chosen.c_str(), nullptr));
  SendMessageA(FindNamed(f.Handle(), "RadSpecify"), BM_CLICK, 0, 0);
  f.Control<TEdit>("EdtSpecify").SetText("C:\\before");
  for (const std::string* choose : {static_cast<const std::string*>(nullptr), &chosen}) {
    TRobot robot([&](TRobot& r) {
      HWND dlg = r.WaitForWindow("#32770", nullptr, [](HWND w) { return FindDescendant(w, "SysTreeView32") != nullptr; });
      if (choose)
        ChooseInBrowser(r, dlg, *choose);
      else
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageA(FindNamed(f.Handle(), "BtnBrowseFolder"), BM_CLICK, 0, 0);
    ASSERT_EQ(robot.Finish(), "");
    EXPECT_EQ(f.Control<TEdit>("EdtSpecify").Text(), choose ? *choose : std::string("C:\\before"));
  }
}
