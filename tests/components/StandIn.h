#pragma once
// A form that stands in for the main window: its client size, the controls the components work on,
// and the components made in the main window's order. One window serves every test of the run (making
// and destroying top-level windows is slow under a bare X server); each test gets fresh components.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/DropFiles.h"
#include "components/ShellDialog.h"
#include "components/SystemOnTop.h"
#include "forms/Form.h"

namespace testing_support {

class TStandIn : public forms::TForm {
public:
  // Answered by the window's own procedure with W + 1000.
  static constexpr UINT WM_PROBE = WM_APP + 7;

  TStandIn();

  struct TSeen {
    UINT Msg;
    WPARAM W;
    LPARAM L;
  };
  // What the window's own procedure saw of WM_PROBE and WM_DROPFILES.
  std::vector<TSeen> Seen;

protected:
  LRESULT WindowProc(UINT Msg, WPARAM W, LPARAM L) override;
};

// Fresh components on the one stand-in window: Dropper first (it makes the window and its controls
// the first time), then SystemOnTop1, then ShellDlg; let go of in reverse order.
class StandInTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  static TStandIn& Form();
  HWND Wnd() const { return Form().Handle(); }

  std::unique_ptr<components::TDropFiles> Dropper;
  std::unique_ptr<components::TSystemOnTop> SystemOnTop1;
  std::unique_ptr<components::TShellDialog> ShellDlg;
};

bool Topmost(HWND Wnd);
// The error report's title: the test executable is ComponentsGUI.Tests.exe.
inline constexpr const char* ReportTitle = "Componentsgui";

}  // namespace testing_support
