// The open and save dialogs, answered and cancelled by the robot.
#include <gtest/gtest.h>

#include <fstream>

#include "TestFiles.h"
#include "forms/FileDialogs.h"
#include "forms/Robot.h"

using namespace forms;
using testing_support::TRobot;

namespace {

// The file-name field of the system's dialog: a combo box (cmb13) or, in older layouts, an edit (edt1).
HWND FileNameField(HWND Dialog) {
  HWND field = GetDlgItem(Dialog, 0x47C);
  return field ? field : GetDlgItem(Dialog, 0x480);
}

}  // namespace

TEST(FileDialogs, ExecuteFillsFileNameOrLeavesItOnCancel) {
  testing_support::TTempFolder folder;
  for (const char* name : {"game.jar", "old.zip"}) std::ofstream(folder.File(name)) << "x";

  TOpenDialog open;
  open.Title = "Load jar file";
  open.Filter = "Java games (*.jar)|*.jar|All files (*.*)|*.*";
  open.DefaultExt = ".jar";
  TSaveDialog save;
  save.Title = "Save zip file";
  save.Filter = "Zip archive (*.zip)|*.zip|All files (*.*)|*.*";
  save.DefaultExt = ".zip";
  save.Options |= ofOverwritePrompt;

  const struct {
    const char* Name;
    TOpenDialog& Dialog;
    int FilterIndex;
    const char* Typed;  // nullptr: cancel
    bool ConfirmOverwrite;
    bool Result;
    std::string FileName;
  } cases[] = {
      {"open an existing file", open, 1, "game.jar", false, true, folder.File("game.jar")},
      {"open cancelled", open, 1, nullptr, false, false, "keep.jar"},
      {"save adds the default extension", save, 2, "new", false, true, folder.File("new.zip")},
      {"save over an existing file asks first", save, 1, "old.zip", true, true, folder.File("old.zip")},
      {"save cancelled", save, 1, nullptr, false, false, "keep.jar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Dialog.InitialDir = folder.Path();
    c.Dialog.FileName = "keep.jar";
    c.Dialog.FilterIndex = c.FilterIndex;
    TRobot robot([&](TRobot& r) {
      HWND dlg = r.WaitForWindow("#32770", c.Dialog.Title.c_str(), [](HWND w) { return FileNameField(w) != nullptr; });
      if (!c.Typed) {
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      SendMessageA(FileNameField(dlg), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.Typed));
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
      if (c.ConfirmOverwrite) {
        HWND box = r.WaitForWindow("#32770", c.Dialog.Title.c_str(), [](HWND w) { return GetDlgItem(w, IDYES) != nullptr; });
        PostMessageA(box, WM_COMMAND, IDYES, 0);
      }
    });
    const bool result = c.Dialog.Execute();
    ASSERT_EQ(robot.Finish(), "");
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(c.Dialog.FileName, c.FileName);
  }
}
