#pragma once
// A robot on a second thread that answers the modal windows of the test thread: it finds a window,
// reads it and acts on it. Every wait is bounded; when one runs out the robot records why and closes
// the test thread's windows, so that a failing test returns instead of hanging.
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class TRobot {
public:
  using TScript = std::function<void(TRobot&)>;

  // Starts Script at once; the thread that constructs the robot is the one it serves.
  explicit TRobot(TScript Script);
  ~TRobot();
  TRobot(const TRobot&) = delete;
  TRobot& operator=(const TRobot&) = delete;

  // Waits for the script's end. Empty when it ran through.
  std::string Finish();

  // For scripts. A wait that runs out fails the script (it does not return).
  HWND WaitForWindow(const char* ClassName, const char* Title, const std::function<bool(HWND)>& Match = {});
  // A message box: a dialog with the box's text static (id 0xFFFF).
  HWND WaitForMessageBox(const char* Title);
  void WaitUntil(const std::function<bool()>& Condition, const std::string& What);
  // The window that has the keyboard focus in the test thread.
  HWND Focus() const;
  [[noreturn]] void Fail(const std::string& Why);

private:
  void Rescue() const;
  static BOOL CALLBACK CloseWindowOf(HWND Wnd, LPARAM);

  DWORD FTestThread;
  std::string FError;
  std::thread FThread;
};

std::string WindowText(HWND Wnd);
std::string ClassNameOf(HWND Wnd);

}  // namespace testing_support
