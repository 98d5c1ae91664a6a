#pragma once
// Sees the messages of a window after its own procedure (and the hooks before it) answered them.
// Hooks on one window may be let go of in any order.
#include <windows.h>

#include <functional>

#include "forms/Subclass.h"

namespace components {

class TWindowHook : private forms::TWindowSubclass {
public:
  // Runs once the previous procedure has answered; its answer stands.
  using TAfterMessage = std::function<void(UINT Msg, WPARAM W, LPARAM L)>;

  // Kind is the address of a name of static life: one hook of a kind per window; a second raises.
  TWindowHook(HWND Wnd, const char* Kind, TAfterMessage After);

  // The hooked window; null once it has been destroyed.
  HWND Handle() const { return Attached(); }

private:
  LRESULT SubclassMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) override;

  TAfterMessage FAfter;
};

}  // namespace components
