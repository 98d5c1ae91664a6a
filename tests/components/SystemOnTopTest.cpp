// The always-on-top item in the stand-in window's system menu, and its drawn check mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/CheckMark.h"
#include "components/StandIn.h"
#include "forms/Application.h"

using namespace components;
using namespace testing_support;

namespace {

struct TMenuItem {
  UINT Id;
  std::string Text;
  bool Separator;
  bool Checked;
  HBITMAP CheckedPicture;
  HBITMAP UncheckedPicture;
};

std::vector<TMenuItem> SystemMenu(HWND Wnd) {
  HMENU menu = GetSystemMenu(Wnd, FALSE);
  std::vector<TMenuItem> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_CHECKMARKS | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    items.push_back({info.wID, text, (info.fType & MFT_SEPARATOR) != 0, (info.fState & MFS_CHECKED) != 0,
                     info.hbmpChecked, info.hbmpUnchecked});
  }
  return items;
}

int IndexOf(const std::vector<TMenuItem>& Items, UINT Id) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Id == Id) return static_cast<int>(i);
  return -1;
}

class SystemOnTopTest : public StandInTest {
protected:
  void Choose() {
    PostMessageA(Wnd(), WM_SYSCOMMAND, TSystemOnTop::ItemCommand, 0);
    forms::Application().ProcessMessages();
  }
  bool Checked() const {
    const auto items = SystemMenu(Wnd());
    const int i = IndexOf(items, TSystemOnTop::ItemCommand);
    return i >= 0 && items[static_cast<size_t>(i)].Checked;
  }
  // The item right above the separator right above Close.
  void ExpectItemAboveClose(const std::string& Caption) {
    const auto items = SystemMenu(Wnd());
    const int close = IndexOf(items, SC_CLOSE);
    ASSERT_GE(close, 2);
    const TMenuItem& item = items[static_cast<size_t>(close - 2)];
    const TMenuItem& separator = items[static_cast<size_t>(close - 1)];
    EXPECT_EQ(item.Id, TSystemOnTop::ItemCommand);
    EXPECT_EQ(item.Text, Caption);
    EXPECT_FALSE(item.Separator);
    EXPECT_EQ(separator.Id, TSystemOnTop::SeparatorCommand);
    EXPECT_TRUE(separator.Separator);
  }
};

}  // namespace

TEST_F(SystemOnTopTest, AfterStartUpTheUncheckedItemStandsAboveCloseWithItsPicture) {
  ExpectItemAboveClose("Toujours visible");
  const auto items = SystemMenu(Wnd());
  const TMenuItem& item = items[static_cast<size_t>(IndexOf(items, TSystemOnTop::ItemCommand))];
  EXPECT_FALSE(item.Checked);
  EXPECT_EQ(item.CheckedPicture, SystemOnTop1->CheckMark().Handle());
  EXPECT_EQ(item.UncheckedPicture, nullptr);
  EXPECT_FALSE(Topmost(Wnd()));
  EXPECT_TRUE(SystemOnTop1->Active());
  EXPECT_TRUE(SystemOnTop1->CheckMarkUsed());
  EXPECT_EQ(SystemOnTop1->CheckMark().Width(), GetSystemMetrics(SM_CXMENUCHECK));
  EXPECT_EQ(SystemOnTop1->CheckMark().Height(), GetSystemMetrics(SM_CYMENUCHECK));
}

TEST_F(SystemOnTopTest, ChoosingTogglesByTheCheckMarkWhichARebuildClears) {
  enum TStep { Choose_, ShowWindow_, SettingChange_ };
  const struct {
    const char* Name;
    TStep Step;
    bool Checked, Topmost;
  } steps[] = {
      {"choose", Choose_, true, true},
      {"choose again", Choose_, false, false},
      {"choose a third time", Choose_, true, true},
      {"shown while on top", ShowWindow_, false, true},
      {"choose after the rebuild", Choose_, true, true},
      {"choose again", Choose_, false, false},
      {"choose", Choose_, true, true},
      {"a system setting changed", SettingChange_, false, true},
      {"choose after it", Choose_, true, true},
      {"choose again", Choose_, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Name);
    if (s.Step == Choose_) Choose();
    if (s.Step == ShowWindow_) SendMessageA(Wnd(), WM_SHOWWINDOW, TRUE, 0);
    if (s.Step == SettingChange_) SendMessageA(Wnd(), WM_WININICHANGE, 0, 0);
    EXPECT_EQ(Checked(), s.Checked);
    EXPECT_EQ(Topmost(Wnd()), s.Topmost);
    ExpectItemAboveClose("Toujours visible");
  }
}

TEST_F(SystemOnTopTest, OnClickCanVetoTheToggle) {
  int calls = 0;
  bool allow = false;
  SystemOnTop1->OnClick = [&](forms::TObject& Sender, bool& ContinueDefault) {
    EXPECT_EQ(&Sender, SystemOnTop1.get());
    EXPECT_TRUE(ContinueDefault);
    ContinueDefault = allow;
    ++calls;
  };
  Choose();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Checked());
  EXPECT_FALSE(Topmost(Wnd()));
  allow = true;
  Choose();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(Checked());
  EXPECT_TRUE(Topmost(Wnd()));
  allow = false;
  Choose();
  EXPECT_TRUE(Checked());
  EXPECT_TRUE(Topmost(Wnd()));
}

TEST_F(SystemOnTopTest, PropertyChangesRebuildTheItemInPlace) {
  const size_t count = SystemMenu(Wnd()).size();
  const int place = IndexOf(SystemMenu(Wnd()), TSystemOnTop::ItemCommand);

  Choose();
  SystemOnTop1->SetCaption("Always on top");
  EXPECT_EQ(IndexOf(SystemMenu(Wnd()), TSystemOnTop::ItemCommand), place);
  ExpectItemAboveClose("Always on top");
  EXPECT_FALSE(Checked());
  EXPECT_TRUE(Topmost(Wnd()));  // a rebuild does not move the window

  SystemOnTop1->SetActive(false);
  auto items = SystemMenu(Wnd());
  EXPECT_EQ(items.size(), count - 2);
  EXPECT_EQ(IndexOf(items, TSystemOnTop::ItemCommand), -1);
  EXPECT_EQ(IndexOf(items, TSystemOnTop::SeparatorCommand), -1);
  // Without the item there is no check mark to toggle by: the window stays where it is.
  Choose();
  EXPECT_TRUE(Topmost(Wnd()));

  SystemOnTop1->SetActive(true);
  EXPECT_EQ(SystemMenu(Wnd()).size(), count);
  ExpectItemAboveClose("Always on top");

  SystemOnTop1->SetCheckMarkUsed(false);
  items = SystemMenu(Wnd());
  EXPECT_EQ(items[static_cast<size_t>(place)].CheckedPicture, nullptr);
  Choose();  // the system's own check mark shows
  EXPECT_TRUE(Checked());
  SystemOnTop1->SetCheckMarkUsed(true);
  EXPECT_EQ(SystemMenu(Wnd())[static_cast<size_t>(place)].CheckedPicture, SystemOnTop1->CheckMark().Handle());
}

TEST_F(SystemOnTopTest, AnAssignedPictureIsCopiedAndASettingChangeDrawsTheDefaultAgain) {
  {
    const TBitmap light = LightCheckMark();
    SystemOnTop1->SetCheckMark(light);
    EXPECT_NE(SystemOnTop1->CheckMark().Handle(), light.Handle());
    EXPECT_EQ(SystemOnTop1->CheckMark().Width(), 15);
    EXPECT_EQ(SystemOnTop1->CheckMark().Pixel(8, 9), light.Pixel(8, 9));
  }
  // The caller's picture is gone; the menu shows the component's own.
  const auto items = SystemMenu(Wnd());
  EXPECT_EQ(items[static_cast<size_t>(IndexOf(items, TSystemOnTop::ItemCommand))].CheckedPicture,
            SystemOnTop1->CheckMark().Handle());
  EXPECT_EQ(SystemOnTop1->CheckMark().Pixel(8, 9), RGB(240, 240, 240));

  SendMessageA(Wnd(), WM_WININICHANGE, 0, 0);
  EXPECT_EQ(SystemOnTop1->CheckMark().Width(), GetSystemMetrics(SM_CXMENUCHECK));
  EXPECT_EQ(SystemOnTop1->CheckMark().Pixel(0, 4), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST_F(SystemOnTopTest, DestructionTakesTheItemAwayAndLeavesTheWindowOnTop) {
  const size_t count = SystemMenu(Wnd()).size();
  Choose();
  SystemOnTop1.reset();
  const auto items = SystemMenu(Wnd());
  EXPECT_EQ(items.size(), count - 2);
  EXPECT_EQ(IndexOf(items, TSystemOnTop::ItemCommand), -1);
  EXPECT_TRUE(Topmost(Wnd()));
}

TEST(CheckMark, TwoWindowsBackActiveFrontInactive) {
  const COLORREF active = RGB(200, 0, 0), inactive = RGB(0, 200, 0), menu = RGB(0, 0, 200),
                 white = RGB(255, 255, 255);
  const TBitmap mark = DrawCheckMark(15, 15, {active, inactive, menu});
  const struct {
    int X, Y;
    COLORREF Color;
    const char* Where;
  } pixels[] = {
      {0, 0, white, "left of the back window"},
      {4, 0, active, "back title bar, left end"},
      {14, 2, active, "back title bar, right end"},
      {14, 3, active, "back outline, right edge"},
      {9, 3, white, "back window inside, above the front one"},
      {13, 9, white, "back window inside, right of the front one"},
      {13, 10, active, "back outline, bottom edge"},
      {13, 11, white, "below the back window"},
      {0, 4, inactive, "front title bar, left end"},
      {10, 6, inactive, "front title bar, right end"},
      {5, 9, menu, "front window inside"},
      {10, 9, inactive, "front outline, right edge"},
      {0, 14, inactive, "front outline, bottom left"},
      {11, 14, white, "right of the front window"},
      {14, 14, white, "bottom right corner"},
  };
  for (const auto& p : pixels) {
    SCOPED_TRACE(p.Where);
    EXPECT_EQ(mark.Pixel(p.X, p.Y), p.Color);
  }
  const TBitmap light = LightCheckMark();
  EXPECT_EQ(light.Width(), 15);
  EXPECT_EQ(light.Height(), 15);
  EXPECT_EQ(light.Pixel(4, 0), RGB(235, 235, 235));
  EXPECT_EQ(light.Pixel(5, 9), RGB(240, 240, 240));
  EXPECT_EQ(light.Pixel(14, 14), white);
}
