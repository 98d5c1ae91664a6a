#pragma once
// The controls of the system's button class: push buttons, check boxes and radio buttons.
#include <string>

#include "forms/Control.h"

namespace forms {

struct TButtonArgs {
  std::string Caption{};
  TBounds Bounds{};
  bool Default = false;  // pressed by Enter while no other button has the focus
  TModalResult ModalResult = mrNone;  // a click closes a modal form with it
  bool Enabled = true;
};

class TButton : public TControl {
public:
  TButton(TForm& Form, std::string Name, HWND Parent, const TButtonArgs& Args);

  bool Default() const { return FDefault; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  // Drawn (and reported to the dialog manager) as the button that Enter presses.
  void SetActive(bool Value);
  void Click();

  TNotifyEvent OnClick;

  void Command(WORD Code) override;

private:
  bool FDefault;
  TModalResult FModalResult;
};

// The arguments of a button with a state; the kind tells check boxes from radio buttons in a design.
template <class TKind>
struct TStateButtonArgs {
  std::string Caption{};
  TBounds Bounds{};
  bool Checked = false;
  bool Enabled = true;
};

class TCheckBox;
class TRadioButton;
using TCheckBoxArgs = TStateButtonArgs<TCheckBox>;
// Radio buttons created one after another in the same parent form one group: exactly one of them is
// checked, and only the checked one is a tab stop.
using TRadioButtonArgs = TStateButtonArgs<TRadioButton>;

// What check boxes and radio buttons share: the state, and a click that the user makes.
class TStateButton : public TControl {
public:
  bool Checked() const;

  TNotifyEvent OnClick;

protected:
  using TControl::TControl;
  void SetCheck(bool Value);
};

class TCheckBox : public TStateButton {
public:
  TCheckBox(TForm& Form, std::string Name, HWND Parent, const TCheckBoxArgs& Args);
  // Setting the state from code fires no OnClick.
  void SetChecked(bool Value) { SetCheck(Value); }
  void Command(WORD Code) override;
};

class TRadioButton : public TStateButton {
public:
  TRadioButton(TForm& Form, std::string Name, HWND Parent, const TRadioButtonArgs& Args, bool FirstOfGroup);
  // Checking one unchecks the others of its group; no OnClick fires.
  void SetChecked(bool Value);
  void Command(WORD Code) override;

private:
  void UpdateGroup();
};

}  // namespace forms
