#pragma once
// The thread's other windows disabled while a modal window runs.
#include <windows.h>

#include <vector>

namespace forms {

// Disables every visible, enabled top-level window of this thread but Except (the owners among
// them) for the object's life, and enables exactly those again.
class TDisabledWindows {
public:
  explicit TDisabledWindows(HWND Except = nullptr);
  ~TDisabledWindows() { Restore(); }
  TDisabledWindows(const TDisabledWindows&) = delete;
  TDisabledWindows& operator=(const TDisabledWindows&) = delete;

  // Enables them again now.
  void Restore();

private:
  static BOOL CALLBACK Collect(HWND Wnd, LPARAM Self);

  HWND FExcept;
  std::vector<HWND> FWindows;
};

}  // namespace forms
