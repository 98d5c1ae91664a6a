// The main window as the user finds it and its handlers that need no archive: the layout and
// defaults, the quick-select buttons, the output-mode radio buttons and the About box.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "app/GuiSupport.h"
#include "app/Main.h"
#include "forms/Application.h"
#include "forms/Robot.h"

using namespace forms;
using app::TFrmMain;
using testing_support::SharedMain;
using testing_support::TRobot;

namespace {

struct TPlace {
  const char* Name;
  const char* Parent;  // "" for the window itself
  const char* Caption;
  TBounds Bounds;
};

// Every control: its parent, caption and place within the parent's client area.
const TPlace Places[] = {
    {"GroupBox1", "", "Source file", {4, 8, 413, 173}},
    {"EdtSrc", "GroupBox1", "2.jar", {8, 16, 329, 21}},
    {"BtnLoad", "GroupBox1", "Load", {344, 16, 61, 21}},
    {"GroupBox2", "GroupBox1", "File info", {8, 44, 397, 121}},
    {"ListProps", "GroupBox2", "", {8, 16, 381, 97}},
    {"GroupBox3", "", "Rip", {4, 184, 413, 137}},
    {"ChkMID", "GroupBox3", "Midi files (*.mid)", {16, 20, 140, 25}},
    {"ChkAMR", "GroupBox3", "Amr audio (*.amr)", {16, 48, 140, 25}},
    {"ChkMP3", "GroupBox3", "MPEG-3 audio (*.mp3)", {16, 76, 140, 25}},
    {"ChkWAV", "GroupBox3", "Wave audio (*.wav)", {16, 104, 140, 25}},
    {"ChkPNG", "GroupBox3", "PNG graphic (*.png)", {172, 20, 140, 25}},
    {"ChkGIF", "GroupBox3", "GIF graphic (*.gif)", {172, 48, 140, 25}},
    {"ChkJPG", "GroupBox3", "JPEG image (*.jpg)", {172, 76, 140, 25}},
    {"ChkBMP", "GroupBox3", "Birmaps (*.bmp)", {172, 104, 140, 25}},
    {"BtnAudio", "GroupBox3", "Audio only", {316, 20, 75, 25}},
    {"BtnImages", "GroupBox3", "Images only", {316, 48, 75, 25}},
    {"BtnBoth", "GroupBox3", "Both", {316, 76, 75, 25}},
    {"BtnNone", "GroupBox3", "None", {316, 104, 75, 25}},
    {"GroupBox4", "", "Options", {4, 324, 413, 153}},
    {"GroupBox5", "GroupBox4", "Output folder", {8, 16, 333, 121}},
    {"RadZip", "GroupBox5", "Create a ZIP file inlcuding all files and prompt to save", {8, 16, 310, 25}},
    {"RadSource", "GroupBox5", "Use source folder and create subfolders for each category", {8, 40, 310, 25}},
    {"RadSpecify", "GroupBox5", "Use this folder and create subfolders automatically", {8, 64, 310, 25}},
    {"EdtSpecify", "GroupBox5", "C:\\Temp", {8, 92, 285, 21}},
    {"BtnBrowseFolder", "GroupBox5", "...", {304, 92, 23, 21}},
    {"BtnGO", "GroupBox4", "GO!", {348, 112, 53, 25}},
    {"Button1", "GroupBox4", "About", {348, 20, 53, 25}},
};

const char* const Boxes[] = {"ChkMID", "ChkAMR", "ChkMP3", "ChkWAV", "ChkPNG", "ChkGIF", "ChkJPG", "ChkBMP"};

std::string Ticks(const TFrmMain& F) {
  std::string s;
  for (const char* b : Boxes) s += F.Control<TCheckBox>(b).Checked() ? '1' : '0';
  return s;
}

void Click(const TFrmMain& F, const char* Name) { SendMessageA(F.Control<TControl>(Name).Handle(), BM_CLICK, 0, 0); }

}  // namespace

TEST(MainWindow, StartsAsDesigned) {
  // A window of its own: the shared one has been used by other tests.
  auto f = CreateForm<TFrmMain>();
  f->Show();
  EXPECT_EQ(f->Caption(), "Voxlet");
  RECT client;
  GetClientRect(f->Handle(), &client);
  EXPECT_EQ(client.right, 422);
  EXPECT_EQ(client.bottom, 482);
  const LONG style = GetWindowLongA(f->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);

  for (const TPlace& p : Places) {
    SCOPED_TRACE(p.Name);
    const TControl& c = f->Control<TControl>(p.Name);
    const HWND parent = *p.Parent ? f->Control<TControl>(p.Parent).Handle() : f->Handle();
    EXPECT_EQ(GetParent(c.Handle()), parent);
    EXPECT_EQ(c.Text(), p.Caption);
    const TBounds b = c.Bounds();
    EXPECT_EQ((std::vector<int>{b.Left, b.Top, b.Width, b.Height}),
              (std::vector<int>{p.Bounds.Left, p.Bounds.Top, p.Bounds.Width, p.Bounds.Height}));
  }

  EXPECT_EQ(Ticks(*f), "11001000");  // MIDI, AMR and PNG
  EXPECT_TRUE(f->Control<TRadioButton>("RadZip").Checked());
  EXPECT_FALSE(f->Control<TRadioButton>("RadSource").Checked());
  EXPECT_FALSE(f->Control<TRadioButton>("RadSpecify").Checked());
  EXPECT_FALSE(f->Control<TEdit>("EdtSpecify").Enabled());
  EXPECT_FALSE(f->Control<TButton>("BtnBrowseFolder").Enabled());

  const TListView& list = f->Control<TListView>("ListProps");
  ASSERT_EQ(list.RowCount(), 5);
  ASSERT_EQ(list.ColumnCount(), 2);
  const char* const properties[] = {"Game Name", "Vendor", "Game Version", "File Size", ""};
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list.Caption(row), properties[row]);
    EXPECT_EQ(list.SubItem(row, 0), row < 4 ? "<No file loaded>" : "");
  }
  const DWORD ex = static_cast<DWORD>(SendMessageA(list.Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_TRUE(ex & LVS_EX_GRIDLINES);
  EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
  const LONG listStyle = GetWindowLongA(list.Handle(), GWL_STYLE);
  EXPECT_FALSE(listStyle & LVS_SINGLESEL);
  EXPECT_TRUE(listStyle & LVS_EDITLABELS);

  // Focus in the first control in tab order; Tab walks the rest; no button is the default.
  std::vector<std::string> visited;
  for (int i = 0; i < 19; ++i) {
    const TControl* focused = TControl::FromHandle(GetFocus());
    visited.push_back(focused ? focused->Name() : "?");
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    Application().ProcessMessages();
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"EdtSrc", "BtnLoad", "ListProps", "ChkMID", "ChkAMR", "ChkMP3",
                                               "ChkWAV", "ChkPNG", "ChkGIF", "ChkJPG", "ChkBMP", "BtnAudio",
                                               "BtnImages", "BtnBoth", "BtnNone", "RadZip", "BtnGO", "Button1",
                                               "EdtSrc"}));
  EXPECT_FALSE(HIWORD(SendMessageA(f->Handle(), DM_GETDEFID, 0, 0)) == DC_HASDEFID);
}

TEST(MainWindow, QuickSelectsSetAllEightBoxes) {
  TFrmMain& f = SharedMain();
  const struct {
    const char* Button;
    const char* Ticks;  // in the order MID AMR MP3 WAV PNG GIF JPG BMP
  } cases[] = {
      {"BtnImages", "00001111"}, {"BtnAudio", "11110000"}, {"BtnBoth", "11111111"},
      {"BtnNone", "00000000"},   {"BtnAudio", "11110000"}, {"BtnImages", "00001111"},
  };
  // Each from the state the one before left, so that every button also clears what it must.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    Click(f, c.Button);
    EXPECT_EQ(Ticks(f), c.Ticks);
  }
}

TEST(MainWindow, OnlyThisFolderModeEnablesTheFolderAndKeepsItsText) {
  TFrmMain& f = SharedMain();
  TEdit& folder = f.Control<TEdit>("EdtSpecify");
  const TButton& browse = f.Control<TButton>("BtnBrowseFolder");
  Click(f, "RadSpecify");
  ASSERT_TRUE(folder.Enabled());
  folder.SetText("D:\\Ripped");
  const struct {
    const char* Radio;
    bool Enabled;
  } cases[] = {{"RadSource", false}, {"RadSpecify", true}, {"RadZip", false}, {"RadSpecify", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Radio);
    Click(f, c.Radio);
    EXPECT_TRUE(f.Control<TRadioButton>(c.Radio).Checked());
    EXPECT_EQ(folder.Enabled(), c.Enabled);
    EXPECT_EQ(browse.Enabled(), c.Enabled);
    EXPECT_EQ(folder.Text(), "D:\\Ripped");
  }
  Click(f, "RadZip");
}

TEST(MainWindow, AboutShowsNineLinesAndOneOkButton) {
  TFrmMain& f = SharedMain();
  std::string text;
  std::vector<int> buttons;
  HWND owner = nullptr;
  TRobot robot([&](TRobot& r) {
    HWND box = r.WaitForMessageBox("About the stuff");
    text = testing_support::WindowText(GetDlgItem(box, 0xFFFF));
    buttons = testing_support::VisibleButtons(box);
    owner = GetWindow(box, GW_OWNER);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  Click(f, "Button1");
  ASSERT_EQ(robot.Finish(), "");
  EXPECT_EQ(buttons, std::vector<int>{IDOK});
  EXPECT_EQ(owner, f.Handle());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == '\r')
      lines.emplace_back();
    else
      lines.back().push_back(ch);
  }
  ASSERT_EQ(lines.size(), 9u) << text;
  EXPECT_EQ(lines[0], "Voxlet v 0.1 - First and last release");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "You're not supposed to read this as I did,nt plan to share this soft..!");
  EXPECT_EQ(lines[3], "But as you can read it, I probably changed my mind :)");
  EXPECT_EQ(lines[4], "Greetingzzzzz");
  EXPECT_EQ(lines[5].substr(0, 4), ">>> ");
  EXPECT_GT(lines[5].size(), 8u);
  EXPECT_EQ(lines[5].substr(lines[5].size() - 4), " <<<");
  EXPECT_FALSE(lines[6].empty());
  EXPECT_FALSE(lines[7].empty());
  EXPECT_EQ(lines[8], "Happy new year....");
}
