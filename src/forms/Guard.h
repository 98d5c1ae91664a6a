#pragma once
// The boundary at which every window procedure, hook, dialog procedure and callback that the
// system calls stops an exception: none may unwind into the system's frames (on i686 the unwinder
// cannot pass them).
#include <type_traits>

#include "forms/Application.h"

namespace forms {

// Runs Body. What it throws goes to the application's general error report, and the system is
// then answered with zero (0 for a message, FALSE for a callback); the program goes on.
template <class F>
auto Guarded(F&& Body) noexcept -> decltype(Body()) {
  using R = decltype(Body());
  try {
    return Body();
  } catch (...) {
    Application().HandleException();
  }
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace forms
