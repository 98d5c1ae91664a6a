#include "forms/DisabledWindows.h"

#include "forms/Guard.h"

namespace forms {

TDisabledWindows::TDisabledWindows(HWND Except) : FExcept(Except) {
  EnumThreadWindows(GetCurrentThreadId(), &TDisabledWindows::Collect, reinterpret_cast<LPARAM>(this));
  for (HWND w : FWindows) EnableWindow(w, FALSE);
}

void TDisabledWindows::Restore() {
  for (HWND w : FWindows)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  FWindows.clear();
}

BOOL CALLBACK TDisabledWindows::Collect(HWND Wnd, LPARAM Self) {
  auto* self = reinterpret_cast<TDisabledWindows*>(Self);
  return Guarded([&]() -> BOOL {
    if (Wnd != self->FExcept && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) self->FWindows.push_back(Wnd);
    return TRUE;
  });
}

}  // namespace forms
