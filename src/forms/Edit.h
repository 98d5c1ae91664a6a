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

  void Command(WORD Code) override;
};

}  // namespace forms
