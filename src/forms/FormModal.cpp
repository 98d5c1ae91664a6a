// Modal showing of a form.
#include <vector>

#include "forms/Application.h"
#include "forms/Form.h"

namespace forms {
namespace {

// Disables the thread's other enabled, visible top-level windows (the owners among them) for as long
// as a modal form runs, and enables them again.
class TDisabledWindows {
public:
  explicit TDisabledWindows(HWND Modal) : FModal(Modal) {
    EnumThreadWindows(GetCurrentThreadId(), &TDisabledWindows::Collect, reinterpret_cast<LPARAM>(this));
    for (HWND w : FWindows) EnableWindow(w, FALSE);
  }
  ~TDisabledWindows() { Restore(); }
  TDisabledWindows(const TDisabledWindows&) = delete;
  TDisabledWindows& operator=(const TDisabledWindows&) = delete;

  void Restore() {
    for (HWND w : FWindows)
      if (IsWindow(w)) EnableWindow(w, TRUE);
    FWindows.clear();
  }

private:
  static BOOL CALLBACK Collect(HWND Wnd, LPARAM Self) {
    auto* self = reinterpret_cast<TDisabledWindows*>(Self);
    try {
      if (Wnd != self->FModal && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) self->FWindows.push_back(Wnd);
      return TRUE;
    } catch (...) {
      Application().HandleException();
      return FALSE;
    }
  }

  HWND FModal;
  std::vector<HWND> FWindows;
};

}  // namespace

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
