#include "components/SystemOnTop.h"

#include <utility>

#include "components/CheckMark.h"

namespace components {
namespace {

constexpr const char Kind[] = "Voxlet.TSystemOnTop";
constexpr const char* DefaultCaption = "Toujours visible";

}  // namespace

TSystemOnTop::TSystemOnTop(forms::TForm& Owner) : FCaption(DefaultCaption), FCheckMark(DefaultCheckMark()) {
  Owner.CreateHandle();
  const HWND wnd = Owner.Handle();
  FMenu = GetSystemMenu(wnd, FALSE);
  FHook = std::make_unique<TWindowHook>(wnd, Kind, [this](UINT Msg, WPARAM W, LPARAM L) { AfterMessage(Msg, W, L); });
  Rebuild();
}

TSystemOnTop::~TSystemOnTop() {
  const bool attached = FHook->Handle() != nullptr;
  FHook.reset();
  // A destroyed window took its menu with it.
  if (!attached) return;
  FActive = false;
  Rebuild();
}

void TSystemOnTop::SetActive(bool Value) {
  FActive = Value;
  Rebuild();
}

void TSystemOnTop::SetCaption(const std::string& Value) {
  FCaption = Value;
  Rebuild();
}

void TSystemOnTop::SetCheckMark(const TBitmap& Value) { ReplaceCheckMark(Value.Clone()); }

void TSystemOnTop::SetCheckMarkUsed(bool Value) {
  FCheckMarkUsed = Value;
  Rebuild();
}

void TSystemOnTop::ReplaceCheckMark(TBitmap Picture) {
  std::swap(FCheckMark, Picture);
  Rebuild();
}

void TSystemOnTop::Rebuild() {
  if (!FMenu) return;
  DeleteMenu(FMenu, ItemCommand, MF_BYCOMMAND);
  DeleteMenu(FMenu, SeparatorCommand, MF_BYCOMMAND);
  if (!FActive) return;
  InsertMenuA(FMenu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, ItemCommand, FCaption.c_str());
  InsertMenuA(FMenu, SC_CLOSE, MF_BYCOMMAND | MF_SEPARATOR, SeparatorCommand, nullptr);
  if (FCheckMarkUsed) SetMenuItemBitmaps(FMenu, ItemCommand, MF_BYCOMMAND, nullptr, FCheckMark.Handle());
}

void TSystemOnTop::AfterMessage(UINT Msg, WPARAM W, LPARAM) {
  switch (Msg) {
    case WM_WININICHANGE:
      // The caption colours or the check-mark size may have changed.
      ReplaceCheckMark(DefaultCheckMark());
      break;
    case WM_SHOWWINDOW:
      Rebuild();
      break;
    case WM_SYSCOMMAND:
      if (W == ItemCommand) Toggle();
      break;
    case WM_NCDESTROY:
      FMenu = nullptr;
      break;
  }
}

void TSystemOnTop::Toggle() {
  bool continueDefault = true;
  if (OnClick) OnClick(*this, continueDefault);
  if (!continueDefault || !FMenu) return;
  const UINT state = GetMenuState(FMenu, ItemCommand, MF_BYCOMMAND);
  // No item (Active off): its state reads as all bits set, which is no check mark to go by.
  if (state == static_cast<UINT>(-1)) return;
  const HWND wnd = FHook->Handle();
  if (state & MF_CHECKED) {
    CheckMenuItem(FMenu, ItemCommand, MF_BYCOMMAND | MF_UNCHECKED);
    SetWindowPos(wnd, HWND_NOTOPMOST, -1, -1, -1, -1, SWP_NOMOVE | SWP_NOSIZE);
  } else {
    CheckMenuItem(FMenu, ItemCommand, MF_BYCOMMAND | MF_CHECKED);
    SetWindowPos(wnd, HWND_TOPMOST, -1, -1, -1, -1, SWP_NOMOVE | SWP_NOSIZE);
  }
}

}  // namespace components
