#include "components/WindowHook.h"

#include "forms/Application.h"
#include "rtl/Exceptions.h"

namespace components {
namespace {

WNDPROC WindowProcOf(HWND Wnd) {
  return reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(GetWindowLongA(Wnd, GWL_WNDPROC)));
}

}  // namespace

TWindowHook::TWindowHook(HWND Wnd, const char* Kind, WNDPROC Proc, TAfterMessage After)
    : FWnd(Wnd), FKind(Kind), FAfter(std::move(After)) {
  // A second hook of the same kind would call its own procedure again and find itself.
  if (GetPropA(Wnd, Kind)) throw rtl::Exception(std::string("The window is hooked by a ") + Kind + " already");
  FPrevious = WindowProcOf(Wnd);
  SetPropA(Wnd, Kind, this);
  SetWindowLongA(Wnd, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(Proc)));
}

TWindowHook::~TWindowHook() { Release(); }

void TWindowHook::Release() noexcept {
  if (!FWnd) return;
  SetWindowLongA(FWnd, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(FPrevious)));
  RemovePropA(FWnd, FKind);
  FWnd = nullptr;
}

LRESULT TWindowHook::Dispatch(const char* Kind, HWND Wnd, UINT Msg, WPARAM W, LPARAM L) noexcept {
  auto* hook = static_cast<TWindowHook*>(GetPropA(Wnd, Kind));
  // Only a hook let go of out of order leaves its procedure behind; the chain is broken then.
  if (!hook) return DefWindowProcA(Wnd, Msg, W, L);
  const LRESULT result = CallWindowProcA(hook->FPrevious, Wnd, Msg, W, L);
  // The previous procedure may have let go of the component.
  hook = static_cast<TWindowHook*>(GetPropA(Wnd, Kind));
  if (!hook) return result;
  // No exception may unwind into the system's frames.
  try {
    if (hook->FAfter) hook->FAfter(Msg, W, L);
  } catch (...) {
    forms::Application().HandleException();
  }
  // The handle may be reused by another window: the hook ends with its window.
  if (Msg == WM_NCDESTROY) hook->Release();
  return result;
}

}  // namespace components
