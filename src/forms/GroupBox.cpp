#include "forms/GroupBox.h"

#include "forms/Form.h"

namespace forms {

TGroupBox::TGroupBox(TForm& Form, std::string Name, HWND Parent, const TGroupBoxArgs& Args)
    : TControl(Form, std::move(Name)) {
  // WS_EX_CONTROLPARENT lets the dialog manager's tab order walk into the box.
  CreateWnd(Parent, "BUTTON", Args.Caption, BS_GROUPBOX | WS_GROUP, WS_EX_CONTROLPARENT, Args.Bounds);
}

LRESULT TGroupBox::ControlProc(UINT Msg, WPARAM W, LPARAM L) {
  switch (Msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return SendMessageA(Form().Handle(), Msg, W, L);
    case WM_NOTIFYFORMAT:
      return NFR_ANSI;
    case WM_ERASEBKGND: {
      // The button class paints only the frame and caption; a container fills its inside itself.
      RECT r;
      GetClientRect(Handle(), &r);
      FillRect(reinterpret_cast<HDC>(W), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
  }
  return TControl::ControlProc(Msg, W, L);
}

}  // namespace forms
