// Modal showing of a form.
#include "forms/Application.h"
#include "forms/DisabledWindows.h"
#include "forms/Form.h"

namespace forms {

TModalResult TForm::ShowModal() {
  CreateHandle();
  if (FModal || Visible()) throw rtl::Exception("Cannot make a visible window modal");
  HWND previous = GetActiveWindow();
  TDisabledWindows disabled(FHandle);
  FModal = true;
  FModalResult = mrNone;
  struct TResetModal {
    bool& Modal;
    ~TResetModal() { Modal = false; }
  } reset{FModal};
  Show();
  while (FModalResult == mrNone) {
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The application is ending: leave the quit message for the outer loop.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      FModalResult = mrCancel;
      break;
    }
    Application().HandleMessage(msg);
    if (!FHandle) FModalResult = mrCancel;  // destroyed by a handler
  }
  // Owners come back before the form hides, so that one of them takes the activation.
  disabled.Restore();
  Hide();
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  return FModalResult;
}

}  // namespace forms
