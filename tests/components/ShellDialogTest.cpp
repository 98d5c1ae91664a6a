// The folder picker shown from the stand-in's browse button, answered by the robot.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>

#include "TestFiles.h"
#include "components/BrowserWindow.h"
#include "components/StandIn.h"
#include "forms/Application.h"
#include "forms/Robot.h"

using namespace components;
using namespace testing_support;

namespace {

// A plain visible top-level window of this thread, enabled or not.
struct TBystander {
  HWND Wnd;
  explicit TBystander(bool Enabled)
      : Wnd(CreateWindowExA(0, "STATIC", "Bystander", WS_POPUP | WS_VISIBLE | (Enabled ? 0 : WS_DISABLED), 0, 0, 40,
                            20, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
  // A window can be destroyed only by the thread that created it, so a bystander must live and end
  // on the test's thread.
  ~TBystander() { DestroyWindow(Wnd); }
};

class ShellDialogTest : public StandInTest {
protected:
  void SetUp() override {
    StandInTest::SetUp();
    // As the main window sets its picker up, with its browse button's handler.
    ShellDlg->Root = TShellRoot::srDesktop;
    ShellDlg->Flags = {bfReturnOnlyFSDirs, bfNewDialogStyle};
    ShellDlg->Text = "Select folder to extract files";
    ShellDlg->OnExecute = [this](forms::TObject& Sender) {
      EXPECT_EQ(&Sender, ShellDlg.get());
      ++Executed;
    };
    // A known text to start from, so that a failure which changed the box would show.
    Form().Control<forms::TEdit>("EdtSpecify").SetText("C:\\Temp");
    Form().Control<forms::TButton>("BtnBrowseFolder").OnClick = [this](forms::TObject&) {
      if (ShellDlg->Execute()) Form().Control<forms::TEdit>("EdtSpecify").SetText(ShellDlg->Folder());
    };
  }
  void TearDown() override {
    // The handler holds this fixture, so it is taken off before the base class tears down.
    Form().Control<forms::TButton>("BtnBrowseFolder").OnClick = nullptr;
    StandInTest::TearDown();
  }
  // Sent, so it returns only when the click's handler has, with the dialog closed. A robot must
  // already be there to answer it.
  void ClickBrowse() { SendMessageA(Form().Control<forms::TButton>("BtnBrowseFolder").Handle(), BM_CLICK, 0, 0); }
  std::string Specify() const { return Form().Control<forms::TEdit>("EdtSpecify").Text(); }

  int Executed = 0;
};

}  // namespace

// Members may overlap: 65 is 1 + 64 and 80 is 16 + 64. bfUseNewUI already holds both bits of 80,
// so adding bfEditBox and bfNewDialogStyle to it still gives 80, where a sum would give 160.
TEST(ShellBrowseFlags, FlagsWordIsTheOrOfTheMembersValues) {
  const struct {
    TShellBrowseFlags Flags;
    UINT Word;
  } cases[] = {
      {{}, 0},
      {{bfReturnOnlyFSDirs, bfNewDialogStyle}, 65},
      {{bfUseNewUI}, 80},
      {{bfNewDialogStyle, bfEditBox}, 80},
      {{bfUseNewUI, bfEditBox, bfNewDialogStyle}, 80},
      {{bfDontGobeLowDomain, bfStatusText, bfReturnFSAncestors, bfValidate, bfBrowseIncludeURLs}, 2 + 4 + 8 + 32 + 128},
      {{bfBrowseForComputer, bfBrowseForPrinter, bfBrowseIncludeFiles, bfShareable}, 4096 + 8192 + 16384 + 32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    EXPECT_EQ(BrowseFlagsWord(c.Flags), c.Word);
  }
}

TEST_F(ShellDialogTest, AChoiceReplacesTheFolderAndACancelChangesNothing) {
  TTempFolder temp;
  const std::string one = temp.File("one"), two = temp.File("two");
  ASSERT_TRUE(CreateDirectoryA(one.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(two.c_str(), nullptr));
  // One window that the dialog has to disable and enable again, and one that was disabled before
  // and has to stay so.
  TBystander enabled(true), disabled(false);

  const struct {
    const char* Name;
    // The steps build on each other: the cancel expects the folder and the count that the second
    // choice left.
    const std::string* Choose;  // nullptr: cancel
    std::string Specify, Folder;
    int Executed;
  } steps[] = {
      {"choose a folder", &one, one, one, 1},
      {"choose another", &two, two, two, 2},
      {"cancel keeps the earlier choice", nullptr, two, two, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Name);
    // Filled in on the robot's thread while the dialog is up, and checked on the test's thread
    // once Finish has returned.
    struct {
      bool Owned = false, Instruction = false, FormDisabled = false, BystanderDisabled = false;
    } during;
    TRobot robot([&](TRobot& r) {
      // Other dialogs share the class "#32770", so the tree inside is what identifies the browser,
      // and its presence shows that the dialog has been built.
      HWND dlg = r.WaitForWindow("#32770", nullptr, [](HWND w) { return FindDescendant(w, "SysTreeView32") != nullptr; });
      during.Owned = GetWindow(dlg, GW_OWNER) == Wnd();
      during.Instruction = FindDescendant(dlg, "Static", "Select folder to extract files") != nullptr;
      during.FormDisabled = !IsWindowEnabled(Wnd());
      during.BystanderDisabled = !IsWindowEnabled(enabled.Wnd);
      if (!s.Choose) {
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ChooseInBrowser(r, dlg, *s.Choose);
    });
    ClickBrowse();
    ASSERT_EQ(robot.Finish(), "");
    EXPECT_TRUE(during.Owned);
    EXPECT_TRUE(during.Instruction);
    EXPECT_TRUE(during.FormDisabled);
    EXPECT_TRUE(during.BystanderDisabled);
    EXPECT_EQ(Specify(), s.Specify);
    EXPECT_EQ(ShellDlg->Folder(), s.Folder);
    // OnExecute fires for a choice only: the cancel leaves the count at 2.
    EXPECT_EQ(Executed, s.Executed);
    // Exactly the windows it disabled are enabled again.
    EXPECT_TRUE(IsWindowEnabled(Wnd()));
    EXPECT_TRUE(IsWindowEnabled(enabled.Wnd));
    EXPECT_FALSE(IsWindowEnabled(disabled.Wnd));
  }
}

TEST_F(ShellDialogTest, ARootThatCannotBeHadIsReportedAndChangesNothing) {
  ShellDlg->Root = TShellRoot::srAltStartup;  // no such folder here
  std::string text;
  // This robot answers the error report, as no browser is expected to open.
  TRobot robot([&](TRobot& r) {
    HWND box = r.WaitForMessageBox(ReportTitle);
    text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  ClickBrowse();
  ASSERT_EQ(robot.Finish(), "");
  // The escape is one ANSI character, as the window text is read in ANSI.
  EXPECT_EQ(text, "Impossible d'afficher la boite de dialogue de s\xE9lection.");
  EXPECT_EQ(Specify(), "C:\\Temp");
  EXPECT_EQ(ShellDlg->Folder(), "");
  // A failed Execute fires no event and leaves both the box and Folder as they were.
  EXPECT_EQ(Executed, 0);
  EXPECT_TRUE(IsWindowEnabled(Wnd()));
}
