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

struct TCheckBoxArgs {
  std::string Caption{};
  TBounds Bounds{};
  bool Checked = false;
  bool Enabled = true;
};

class TCheckBox : public TControl {
public:
  TCheckBox(TForm& Form, std::string Name, HWND Parent, const TCheckBoxArgs& Args);

  bool Checked() const;
  // Setting the state from code fires no OnClick.
  void SetChecked(bool Value);

  TNotifyEvent OnClick;

  void Command(WORD Code) override;
};

// Radio buttons created one after another in the same parent form one group: exactly one of them is
// checked, and only the checked one is a tab stop.
struct TRadioButtonArgs {
  std::string Caption{};
  TBounds Bounds{};
  bool Checked = false;
  bool Enabled = true;
};

class TRadioButton : public TControl {
public:
  TRadioButton(TForm& Form, std::string Name, HWND Parent, const TRadioButtonArgs& Args, bool FirstOfGroup);

  bool Checked() const;
  // Checking one unchecks the others of its group; no OnClick fires.
  void SetChecked(bool Value);

  TNotifyEvent OnClick;

  void Command(WORD Code) override;

private:
  void UpdateGroup();
};

}  // namespace forms
