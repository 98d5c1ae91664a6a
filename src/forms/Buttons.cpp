#include "forms/Buttons.h"

#include "forms/Form.h"

namespace forms {
namespace {

DWORD EnabledStyle(bool Enabled) { return Enabled ? 0 : WS_DISABLED; }

}  // namespace

TButton::TButton(TForm& Form, std::string Name, HWND Parent, const TButtonArgs& Args)
    : TControl(Form, std::move(Name)), FDefault(Args.Default), FModalResult(Args.ModalResult) {
  CreateWnd(Parent, "BUTTON", Args.Caption,
            WS_TABSTOP | WS_GROUP | (Args.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | EnabledStyle(Args.Enabled), 0,
            Args.Bounds);
}

void TButton::SetActive(bool Value) {
  const bool now = (GetWindowLongA(Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  if (now != Value) SendMessageA(Handle(), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // The modal result is set first, so the click handler may still change it.
  if (FModalResult != mrNone) Form().SetModalResult(FModalResult);
  if (OnClick) OnClick(*this);
}

void TButton::Command(WORD Code) {
  if (Code == BN_CLICKED) Click();
}

bool TStateButton::Checked() const { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TStateButton::SetCheck(bool Value) { SendMessageA(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0); }

TCheckBox::TCheckBox(TForm& Form, std::string Name, HWND Parent, const TCheckBoxArgs& Args)
    : TStateButton(Form, std::move(Name)) {
  CreateWnd(Parent, "BUTTON", Args.Caption, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX | EnabledStyle(Args.Enabled), 0,
            Args.Bounds);
  SetChecked(Args.Checked);
}

void TCheckBox::Command(WORD Code) {
  if (Code == BN_CLICKED && OnClick) OnClick(*this);
}

TRadioButton::TRadioButton(TForm& Form, std::string Name, HWND Parent, const TRadioButtonArgs& Args,
                           bool FirstOfGroup)
    : TStateButton(Form, std::move(Name)) {
  CreateWnd(Parent, "BUTTON", Args.Caption,
            (FirstOfGroup ? WS_GROUP : 0) | BS_AUTORADIOBUTTON | EnabledStyle(Args.Enabled), 0, Args.Bounds);
  SetChecked(Args.Checked);
}

void TRadioButton::SetChecked(bool Value) {
  SetCheck(Value);
  UpdateGroup();
}

void TRadioButton::Command(WORD Code) {
  if (Code != BN_CLICKED) return;
  UpdateGroup();
  if (OnClick) OnClick(*this);
}

// Unchecks the others of the group when this one is checked, and leaves the tab stop on the checked
// one only. The group runs from a sibling with WS_GROUP to the next one, as for the dialog manager.
void TRadioButton::UpdateGroup() {
  const bool checked = Checked();
  HWND w = Handle();
  while (!(GetWindowLongA(w, GWL_STYLE) & WS_GROUP))
    if (HWND prev = GetWindow(w, GW_HWNDPREV)) w = prev; else break;
  for (bool first = true; w; w = GetWindow(w, GW_HWNDNEXT), first = false) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    if (!first && (style & WS_GROUP)) break;
    auto* radio = dynamic_cast<TRadioButton*>(FromHandle(w));
    if (!radio) continue;
    if (checked && radio != this) SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    SetWindowLongA(w, GWL_STYLE, radio->Checked() ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

}  // namespace forms
