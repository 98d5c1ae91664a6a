#pragma once
// Takes over a window's procedure with one of our own and hands every message on to the procedure
// it found. Hooks on one window form a chain and must be let go of in the reverse order of their
// making, each putting back exactly what it found.
#include <windows.h>

#include <functional>

namespace components {

class TWindowHook {
public:
  // Runs once the previous procedure has answered; its answer stands.
  using TAfterMessage = std::function<void(UINT Msg, WPARAM W, LPARAM L)>;

  // Kind names the window property that leads Proc back to its hook: one hook of a kind per window.
  // Proc is the kind's own procedure, which calls Dispatch with the same Kind.
  TWindowHook(HWND Wnd, const char* Kind, WNDPROC Proc, TAfterMessage After);
  ~TWindowHook();
  TWindowHook(const TWindowHook&) = delete;
  TWindowHook& operator=(const TWindowHook&) = delete;

  // The hooked window; null once it has been destroyed.
  HWND Handle() const { return FWnd; }

  static LRESULT Dispatch(const char* Kind, HWND Wnd, UINT Msg, WPARAM W, LPARAM L) noexcept;

private:
  void Release() noexcept;

  HWND FWnd;
  const char* FKind;
  WNDPROC FPrevious;
  TAfterMessage FAfter;
};

}  // namespace components
