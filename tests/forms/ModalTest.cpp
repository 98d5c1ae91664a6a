// Modal forms: the result from a button, from Escape through key preview, from Enter and from the
// close button, with the owner disabled meanwhile. A robot on a second thread acts as the user.
#include <gtest/gtest.h>

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Robot.h"
#include "forms/TestDesign.h"

using namespace forms;
using testing_support::TRobot;

namespace {

TFormDesign OwnerDesign() {
  return testing_support::TestDesign("TModalOwnerTest", "Owner", 200, 100,
                                     {{"BtnGO", "", TButtonArgs{"GO!", {8, 8, 53, 25}}}});
}

// Cancel first in tab order, OK the default button, Escape cancels through key preview.
class TOptionsDialog : public TForm {
public:
  TOptionsDialog(TForm& Owner, std::string ActiveControl) : TForm(Design(std::move(ActiveControl)), &Owner) {}

  std::string GameVendor;
  bool OkClicked = false;

protected:
  void OnCreate() override {
    Control<TButton>("BtnOk").OnClick = [this](TObject&) {
      OkClicked = true;
      GameVendor = Control<TEdit>("EditVendor").Text();
    };
    Control<TEdit>("EditVendor").OnKeyPress = [](TObject&, char& Key) {
      if (Key == ':') Key = 0;
    };
    OnKeyDown = [this](TObject&, WORD& Key, TShiftState) {
      if (Key == VK_ESCAPE) SetModalResult(mrCancel);
    };
  }

private:
  static TFormDesign Design(std::string ActiveControl) {
    TFormDesign d = testing_support::TestDesign("TOptionsDialogTest", "Choose options", 432, 198, {
        {"BtnCancel", "", TButtonArgs{.Caption = "&Cancel", .Bounds = {272, 168, 75, 25}, .ModalResult = mrCancel}},
        {"BtnOk", "", TButtonArgs{.Caption = "&OK", .Bounds = {352, 168, 75, 25}, .Default = true, .ModalResult = mrOk}},
        {"GroupBox1", "", TGroupBoxArgs{"Options", {8, 4, 417, 157}}},
        {"EditVendor", "GroupBox1", TEditArgs{"", {96, 28, 309, 21}}},
    });
    d.KeyPreview = true;
    d.ActiveControl = std::move(ActiveControl);
    return d;
  }
};

}  // namespace

TEST(Modal, ResultComesFromButtonsKeysAndTheCloseButton) {
  TForm owner(OwnerDesign());
  owner.Show();
  enum TAct { ClickOk, ClickCancel, PostEscape, SendEscape, PostEnter, CloseButton };
  const struct {
    const char* Name;
    const char* ActiveControl;
    TAct Act;
    TModalResult Result;
    bool OkClicked;
  } cases[] = {
      {"OK button", "", ClickOk, mrOk, true},
      {"Cancel button", "", ClickCancel, mrCancel, false},
      {"Escape in the edit, through the loop", "EditVendor", PostEscape, mrCancel, false},
      {"Escape sent to the edit", "EditVendor", SendEscape, mrCancel, false},
      {"Enter on Cancel, which has the focus at the start", "", PostEnter, mrCancel, false},
      {"Enter in the edit presses the default button", "EditVendor", PostEnter, mrOk, true},
      {"close button", "", CloseButton, mrCancel, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto dialog = CreateForm<TOptionsDialog>(owner, c.ActiveControl);
    const HWND dlg = dialog->Handle(), edit = dialog->Control<TEdit>("EditVendor").Handle();
    const HWND ok = dialog->Control<TButton>("BtnOk").Handle();
    const HWND cancel = dialog->Control<TButton>("BtnCancel").Handle();
    bool ownerEnabled = true;
    TRobot robot([&](TRobot& r) {
      r.WaitUntil([&] { return IsWindowVisible(dlg) && IsChild(dlg, r.Focus()); }, "the modal form with the focus");
      ownerEnabled = IsWindowEnabled(owner.Handle());
      for (char ch : std::string("Ac:me")) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(ch), 0);
      HWND focus = r.Focus();
      switch (c.Act) {
        case ClickOk: PostMessageA(ok, BM_CLICK, 0, 0); break;
        case ClickCancel: PostMessageA(cancel, BM_CLICK, 0, 0); break;
        case PostEscape: PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0); break;
        case SendEscape: SendMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0); break;
        case PostEnter: PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 0); break;
        case CloseButton: PostMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      }
    });
    const TModalResult result = dialog->ShowModal();
    ASSERT_EQ(robot.Finish(), "");
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(dialog->OkClicked, c.OkClicked);
    if (c.OkClicked) {
      EXPECT_EQ(dialog->GameVendor, "Acme");
    }
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_FALSE(dialog->Visible());
  }
}
