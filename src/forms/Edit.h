#pragma once
// A single-line edit.
#include <string>

#include "forms/Control.h"

namespace forms {

struct TEditArgs {
  std::string Text{};
  TBounds Bounds{};
  bool Enabled = true;
  bool ReadOnly = false;
};

class TEdit : public TControl {
public:
  TEdit(TForm& Form, std::string Name, HWND Parent, const TEditArgs& Args);

  bool ReadOnly() const;
  void SetReadOnly(bool Value);

  // Fires on every change of the text, also one made from code.
  TNotifyEvent OnChange;
  // Sees clipboard text before it is pasted and may change it; an empty result pastes nothing.
  TPasteEvent OnPaste;

  void Command(WORD Code) override;

protected:
  LRESULT ControlProc(UINT Msg, WPARAM W, LPARAM L) override;

private:
  void Paste();
};

}  // namespace forms
