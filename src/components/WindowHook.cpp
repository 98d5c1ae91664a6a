#include "components/WindowHook.h"

#include "forms/Guard.h"

namespace components {

TWindowHook::TWindowHook(HWND Wnd, const char* Kind, TAfterMessage After) : FAfter(std::move(After)) {
  Attach(Wnd, Kind);
}

LRESULT TWindowHook::SubclassMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  const char* kind = Kind();
  const LRESULT result = Default(Wnd, Msg, W, L);
  // The previous procedure may have let go of the component, and with it of this hook.
  if (Find(Wnd, kind) != this) return result;
  // The answer stands whatever the handler does.
  forms::Guarded([&] {
    if (FAfter) FAfter(Msg, W, L);
  });
  return result;
}

}  // namespace components
