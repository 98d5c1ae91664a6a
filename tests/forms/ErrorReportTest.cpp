// The general error report: an exception from a handler shows one box and the program goes on.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Robot.h"
#include "forms/TestDesign.h"
#include "rtl/Messages.h"

using namespace forms;
using testing_support::TRobot;

namespace {

// The test executable is FormsGUI.Tests.exe.
constexpr const char* Title = "Formsgui";

struct TBoxSeen {
  std::string Text;
  bool ErrorIcon = false;
  std::vector<int> Buttons;  // the visible ones
};

TBoxSeen ReadBox(HWND Box) {
  TBoxSeen seen;
  seen.Text = testing_support::WindowText(GetDlgItem(Box, 0xFFFF));
  HICON error = LoadIconA(nullptr, IDI_ERROR);
  for (HWND c = GetWindow(Box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    const LONG style = GetWindowLongA(c, GWL_STYLE);
    const std::string cls = testing_support::ClassNameOf(c);
    if (lstrcmpiA(cls.c_str(), "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
      seen.ErrorIcon = reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0)) == error;
    if (lstrcmpiA(cls.c_str(), "Button") == 0) seen.Buttons.push_back(GetDlgCtrlID(c));
  }
  return seen;
}

TFormDesign ReportDesign() {
  TFormDesign d = testing_support::TestDesign("TErrorReportTest", "Error report", 300, 120, {
      {"GroupBox1", "", TGroupBoxArgs{"Box", {4, 4, 292, 80}}},
      {"BtnThrow", "GroupBox1", TButtonArgs{"Throw", {8, 16, 75, 25}}},
      {"EdtThrow", "GroupBox1", TEditArgs{"", {8, 48, 200, 21}}},
      {"BtnCount", "", TButtonArgs{"Count", {4, 90, 75, 25}}},
  });
  return d;
}

}  // namespace

TEST(ErrorReport, TitleComesFromTheExecutable) { EXPECT_EQ(Application().Title(), Title); }

TEST(ErrorReport, HandlerExceptionsShowOneBoxAndTheProgramGoesOn) {
  TForm form(ReportDesign());
  form.CreateHandle();
  auto& button = form.Control<TButton>("BtnThrow");
  auto& edit = form.Control<TEdit>("EdtThrow");
  int counted = 0;
  form.Control<TButton>("BtnCount").OnClick = [&](TObject&) { ++counted; };
  form.Show();

  const struct {
    const char* Path;
    std::function<void()> Throw;
    std::function<void()> Fire;
    const char* Text;
  } cases[] = {
      {"click inside a group box (form's procedure)",
       [&] { button.OnClick = [](TObject&) { throw rtl::EReadError(rtl::msg::SReadError); }; },
       [&] { SendMessageA(button.Handle(), BM_CLICK, 0, 0); }, "Erreur de lecture du flux."},
      {"key press in an edit (control's subclass)",
       [&] { edit.OnKeyPress = [](TObject&, char&) { throw std::bad_alloc(); }; },
       [&] { SendMessageA(edit.Handle(), WM_CHAR, 'a', 0); }, "M\xE9moire insuffisante."},
      {"text change (notification through the group box)",
       [&] { edit.OnChange = [](TObject&) { throw std::runtime_error("Disque plein !"); }; },
       [&] { edit.SetText("changed"); }, "Disque plein !"},
      {"key down through the message loop",
       [&] { edit.OnKeyDown = [](TObject&, WORD&, TShiftState) { throw rtl::Exception(""); }; },
       [&] {
         PostMessageA(edit.Handle(), WM_KEYDOWN, 'A', 0);
         Application().ProcessMessages();
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    button.OnClick = nullptr;
    edit.OnKeyPress = nullptr;
    edit.OnChange = nullptr;
    edit.OnKeyDown = nullptr;
    c.Throw();
    TBoxSeen seen;
    TRobot robot([&](TRobot& r) {
      HWND box = r.WaitForMessageBox(Title);
      seen = ReadBox(box);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    c.Fire();
    ASSERT_EQ(robot.Finish(), "");
    EXPECT_EQ(seen.Text, c.Text);
    EXPECT_TRUE(seen.ErrorIcon);
    EXPECT_EQ(seen.Buttons, std::vector<int>{IDOK});

    // The next message is handled as usual.
    counted = 0;
    PostMessageA(form.Control<TButton>("BtnCount").Handle(), BM_CLICK, 0, 0);
    Application().ProcessMessages();
    EXPECT_EQ(counted, 1);
  }
}
