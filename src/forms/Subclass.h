#pragma once
// The one way we attach to a window: a comctl32 subclass, found again from the window's handle by
// its kind. Subclasses of one window may be removed in any order; each hands the messages it does
// not answer on to those attached before it and to the window's own procedure.
#include <windows.h>

namespace forms {

class TWindowSubclass {
public:
  TWindowSubclass(const TWindowSubclass&) = delete;
  TWindowSubclass& operator=(const TWindowSubclass&) = delete;

  // The window attached to; null before, after Detach and once the window has been destroyed.
  HWND Attached() const { return FWnd; }

protected:
  TWindowSubclass() = default;
  ~TWindowSubclass() { Detach(); }

  // Kind is the address of a name of static life: one subclass of a kind per window. Raises when
  // the window has one of that kind already, or when it cannot be subclassed.
  void Attach(HWND Wnd, const char* Kind);
  void Detach() noexcept;
  const char* Kind() const { return FKind; }
  // The subclass of that kind on the window, or nullptr.
  static TWindowSubclass* Find(HWND Wnd, const char* Kind);

  // Each message of the window, inside the exception boundary. WM_NCDESTROY comes here too; the
  // subclass ends after it.
  virtual LRESULT SubclassMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) = 0;
  // The answer of the subclasses attached before this one and of the window's own procedure.
  static LRESULT Default(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);

private:
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, UINT_PTR Kind, DWORD_PTR Self);

  HWND FWnd = nullptr;
  const char* FKind = nullptr;
};

}  // namespace forms
