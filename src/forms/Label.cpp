#include "forms/Label.h"

namespace forms {

TLabel::TLabel(TForm& Form, std::string Name, HWND Parent, const TLabelArgs& Args) : TControl(Form, std::move(Name)) {
  CreateWnd(Parent, "STATIC", Args.Caption, SS_LEFT | (Args.Layout == TTextLayout::tlCenter ? SS_CENTERIMAGE : 0), 0,
            Args.Bounds);
}

}  // namespace forms
