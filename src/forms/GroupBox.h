#pragma once
// A group box that is a real container: its controls are its child windows.
#include <string>

#include "forms/Control.h"

namespace forms {

struct TGroupBoxArgs {
  std::string Caption{};
  TBounds Bounds{};
};

class TGroupBox : public TControl {
public:
  TGroupBox(TForm& Form, std::string Name, HWND Parent, const TGroupBoxArgs& Args);

protected:
  // Hands its children's notifications on to the form, which dispatches them.
  LRESULT ControlProc(UINT Msg, WPARAM W, LPARAM L) override;
};

}  // namespace forms
