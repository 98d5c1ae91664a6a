#include "forms/Subclass.h"

#include <commctrl.h>

#include <string>

#include "forms/Guard.h"
#include "rtl/Exceptions.h"

namespace forms {

void TWindowSubclass::Attach(HWND Wnd, const char* Kind) {
  Detach();
  // A second subclass of the same kind could not be told from the first.
  if (Find(Wnd, Kind)) throw rtl::Exception(std::string("The window is hooked by a ") + Kind + " already");
  if (!SetWindowSubclass(Wnd, &Proc, reinterpret_cast<UINT_PTR>(Kind), reinterpret_cast<DWORD_PTR>(this)))
    throw rtl::Exception(std::string("Cannot attach a ") + Kind + " to the window");
  FWnd = Wnd;
  FKind = Kind;
}

void TWindowSubclass::Detach() noexcept {
  if (!FWnd) return;
  RemoveWindowSubclass(FWnd, &Proc, reinterpret_cast<UINT_PTR>(FKind));
  FWnd = nullptr;
}

TWindowSubclass* TWindowSubclass::Find(HWND Wnd, const char* Kind) {
  DWORD_PTR self = 0;
  if (!Wnd || !GetWindowSubclass(Wnd, &Proc, reinterpret_cast<UINT_PTR>(Kind), &self)) return nullptr;
  return reinterpret_cast<TWindowSubclass*>(self);
}

LRESULT TWindowSubclass::Default(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) { return DefSubclassProc(Wnd, Msg, W, L); }

LRESULT CALLBACK TWindowSubclass::Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, UINT_PTR Kind, DWORD_PTR Self) {
  auto* self = reinterpret_cast<TWindowSubclass*>(Self);
  const LRESULT result = Guarded([&] { return self->SubclassMessage(Wnd, Msg, W, L); });
  // The handle may be reused by another window: the subclass ends with its window. A handler may
  // have let go of the object meanwhile, which took its subclass with it.
  if (Msg == WM_NCDESTROY && Find(Wnd, reinterpret_cast<const char*>(Kind)) == self) self->Detach();
  return result;
}

}  // namespace forms
