// window_probe PROGRAM: starts the program as a user would, waits for its main window (top level,
// visible, titled "Voxlet", with its "GO!" button), closes it as the user would, and expects the
// program to end with status 0. For the executable as it is shipped, beside the in-process tests.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct TSearch {
  DWORD Process;
  HWND Found = nullptr;
};

BOOL CALLBACK FindMain(HWND Wnd, LPARAM Param) {
  auto& s = *reinterpret_cast<TSearch*>(Param);
  DWORD process = 0;
  GetWindowThreadProcessId(Wnd, &process);
  char title[64] = {};
  GetWindowTextA(Wnd, title, sizeof title);
  if (process == s.Process && IsWindowVisible(Wnd) && std::string(title) == "Voxlet") {
    s.Found = Wnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindGo(HWND Wnd, LPARAM Param) {
  char text[16] = {};
  GetWindowTextA(Wnd, text, sizeof text);
  if (std::string(text) == "GO!" && IsWindowVisible(Wnd)) {
    *reinterpret_cast<bool*>(Param) = true;
    return FALSE;
  }
  return TRUE;
}

int Fail(const char* What) {
  std::printf("window_probe: %s\n", What);
  return 1;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) return Fail("usage: window_probe PROGRAM");
  std::string command = std::string("\"") + Argv[1] + "\"";
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(Argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
    return Fail("the program does not start");
  WaitForInputIdle(process.hProcess, 30000);
  TSearch search{process.dwProcessId};
  for (int i = 0; i < 300 && !search.Found; ++i) {
    EnumWindows(FindMain, reinterpret_cast<LPARAM>(&search));
    if (!search.Found) Sleep(100);
  }
  if (!search.Found) {
    TerminateProcess(process.hProcess, 1);
    return Fail("no main window within 30 s");
  }
  bool go = false;
  EnumChildWindows(search.Found, FindGo, reinterpret_cast<LPARAM>(&go));
  PostMessageA(search.Found, WM_CLOSE, 0, 0);
  DWORD status = 1;
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    return Fail("the program does not end when its window is closed");
  }
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!go) return Fail("the main window has no GO! button");
  if (status != 0) return Fail("the program ended with a non-zero status");
  std::printf("window_probe: the window opened and closed\n");
  return 0;
}
