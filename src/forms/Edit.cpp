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

}  // namespace forms
