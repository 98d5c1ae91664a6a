#include "forms/Robot.h"

#include <chrono>

namespace testing_support {
namespace {

constexpr auto Patience = std::chrono::seconds(10);
constexpr DWORD PollMs = 20;

struct TRobotAbort {};

}  // namespace

std::string WindowText(HWND Wnd) {
  char text[4096] = {};
  // WM_GETTEXT works across threads, where GetWindowText of another thread's control does not.
  SendMessageA(Wnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string ClassNameOf(HWND Wnd) {
  char name[256] = {};
  GetClassNameA(Wnd, name, sizeof name);
  return name;
}

TRobot::TRobot(TScript Script) : FTestThread(GetCurrentThreadId()) {
  FThread = std::thread([this, script = std::move(Script)] {
    try {
      script(*this);
    } catch (const TRobotAbort&) {
    }
  });
}

TRobot::~TRobot() {
  if (FThread.joinable()) FThread.join();
}

std::string TRobot::Finish() {
  if (FThread.joinable()) FThread.join();
  return FError;
}

void TRobot::WaitUntil(const std::function<bool()>& Condition, const std::string& What) {
  const auto until = std::chrono::steady_clock::now() + Patience;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > until) Fail("gave up waiting for " + What);
    Sleep(PollMs);
  }
}

HWND TRobot::WaitForWindow(const char* ClassName, const char* Title, const std::function<bool(HWND)>& Match) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND w = FindWindowExA(nullptr, nullptr, ClassName, Title); w;
             w = FindWindowExA(nullptr, w, ClassName, Title)) {
          if (GetWindowThreadProcessId(w, nullptr) == FTestThread && IsWindowVisible(w) && (!Match || Match(w))) {
            found = w;
            return true;
          }
        }
        return false;
      },
      std::string("the window \"") + (Title ? Title : "") + "\"");
  return found;
}

HWND TRobot::WaitForMessageBox(const char* Title) {
  return WaitForWindow("#32770", Title, [](HWND w) { return GetDlgItem(w, 0xFFFF) != nullptr; });
}

HWND TRobot::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(FTestThread, &info) ? info.hwndFocus : nullptr;
}

void TRobot::Fail(const std::string& Why) {
  FError = Why;
  Rescue();
  throw TRobotAbort{};
}

// Dialogs get IDCANCEL, everything else WM_CLOSE: that ends message boxes, common dialogs and modal forms.
void TRobot::Rescue() const { EnumThreadWindows(FTestThread, &CloseWindowOf, 0); }

BOOL CALLBACK TRobot::CloseWindowOf(HWND Wnd, LPARAM) {
  if (!IsWindowVisible(Wnd)) return TRUE;
  char name[16] = {};
  GetClassNameA(Wnd, name, sizeof name);
  if (lstrcmpA(name, "#32770") == 0)
    PostMessageA(Wnd, WM_COMMAND, IDCANCEL, 0);
  else
    PostMessageA(Wnd, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace testing_support
