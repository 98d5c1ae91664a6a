#include "components/StandIn.h"

#include "components/ComApartment.h"
#include "forms/Application.h"
#include "forms/TestDesign.h"

namespace testing_support {
namespace {

using namespace forms;

TFormDesign StandInDesign() {
  TFormDesign d = TestDesign("TFrmMainStandIn", "Voxlet", 422, 482, {
      {"GroupBox1", "", TGroupBoxArgs{"Source file", {4, 8, 413, 173}}},
      {"EdtSrc", "GroupBox1", TEditArgs{"2.jar", {8, 16, 329, 21}}},
      {"GroupBox4", "", TGroupBoxArgs{"Options", {4, 324, 413, 153}}},
      {"GroupBox5", "GroupBox4", TGroupBoxArgs{"Output folder", {8, 16, 333, 121}}},
      {"EdtSpecify", "GroupBox5", TEditArgs{"C:\\Temp", {8, 92, 285, 21}}},
      {"BtnBrowseFolder", "GroupBox5", TButtonArgs{"...", {304, 92, 23, 21}}},
  });
  return d;
}

std::unique_ptr<TStandIn> TheForm;

// One window and one apartment for the whole run.
class TStandInEnvironment : public ::testing::Environment {
public:
  void SetUp() override { FCom = std::make_unique<components::TComApartment>(); }
  void TearDown() override {
    TheForm.reset();
    FCom.reset();
  }

private:
  std::unique_ptr<components::TComApartment> FCom;
};

const auto* Registered = ::testing::AddGlobalTestEnvironment(new TStandInEnvironment);

}  // namespace

TStandIn::TStandIn() : TForm(StandInDesign()) {}

LRESULT TStandIn::WindowProc(UINT Msg, WPARAM W, LPARAM L) {
  if (Msg == WM_PROBE) {
    Seen.push_back({Msg, W, L});
    return static_cast<LRESULT>(W + 1000);
  }
  if (Msg == WM_DROPFILES) Seen.push_back({Msg, W, L});
  return TForm::WindowProc(Msg, W, L);
}

TStandIn& StandInTest::Form() {
  if (!TheForm) TheForm = std::make_unique<TStandIn>();
  return *TheForm;
}

void StandInTest::SetUp() {
  const bool first = !Form().HandleAllocated();
  Dropper = std::make_unique<components::TDropFiles>(Form());
  SystemOnTop1 = std::make_unique<components::TSystemOnTop>(Form());
  ShellDlg = std::make_unique<components::TShellDialog>(Form());
  if (first) Form().Show();
  Application().ProcessMessages();
  Form().Seen.clear();
}

void StandInTest::TearDown() {
  ShellDlg.reset();
  SystemOnTop1.reset();
  Dropper.reset();
  // The next test starts with an ordinary window.
  SetWindowPos(Wnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool Topmost(HWND Wnd) { return (GetWindowLongA(Wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace testing_support
