#include "forms/Edit.h"

namespace forms {

TEdit::TEdit(TForm& Form, std::string Name, HWND Parent, const TEditArgs& Args) : TControl(Form, std::move(Name)) {
  CreateWnd(Parent, "EDIT", Args.Text,
            WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL | (Args.ReadOnly ? ES_READONLY : 0) |
                (Args.Enabled ? 0 : WS_DISABLED),
            WS_EX_CLIENTEDGE, Args.Bounds);
}

bool TEdit::ReadOnly() const { return (GetWindowLongA(Handle(), GWL_STYLE) & ES_READONLY) != 0; }

void TEdit::SetReadOnly(bool Value) { SendMessageA(Handle(), EM_SETREADONLY, Value, 0); }

void TEdit::Command(WORD Code) {
  if (Code == EN_CHANGE && OnChange) OnChange(*this);
}

LRESULT TEdit::ControlProc(UINT Msg, WPARAM W, LPARAM L) {
  if (Msg == WM_PASTE && OnPaste && !ReadOnly() && Enabled()) {
    Paste();
    return 0;
  }
  return TControl::ControlProc(Msg, W, L);
}

void TEdit::Paste() {
  std::string text;
  if (!OpenClipboard(Handle())) return;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const auto* p = static_cast<const char*>(GlobalLock(data))) {
      // A single-line edit takes the first line only, as its own paste does.
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  text = text.substr(0, text.find_first_of("\r\n"));
  OnPaste(*this, text);
  if (!text.empty()) SendMessageA(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace forms
