// Start-up of the Windows program. For now a plain window stands where the main form will be.
#include <windows.h>

namespace {

LRESULT CALLBACK PlaceholderProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(Wnd, Msg, W, L);
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int Show) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlaceholderProc;
  wc.hInstance = Instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "TFrmMain";
  if (!RegisterClassA(&wc)) return 1;
  HWND wnd = CreateWindowA("TFrmMain", "Voxlet", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                           CW_USEDEFAULT, CW_USEDEFAULT, 480, 360, nullptr, nullptr, Instance, nullptr);
  if (!wnd) return 1;
  ShowWindow(wnd, Show);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
