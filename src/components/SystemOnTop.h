#pragma once
// An item in the owner window's system menu that toggles whether the window stays on top of all
// ordinary windows. The item's check mark is the only record of the choice.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "components/Bitmap.h"
#include "components/WindowHook.h"
#include "forms/Form.h"

namespace components {

// Fired before the toggle; clearing ContinueDefault (true on entry) stops it.
using TClickEvent = std::function<void(forms::TObject& Sender, bool& ContinueDefault)>;

class TSystemOnTop : public forms::TObject {
public:
  static constexpr UINT ItemCommand = 1002;
  static constexpr UINT SeparatorCommand = 1003;

  // Creates Owner's window when it has none yet. Let go of hooks on one window in reverse order.
  explicit TSystemOnTop(forms::TForm& Owner);
  ~TSystemOnTop() override;

  // Every setter rebuilds the item, which leaves it unchecked and the window where it is.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // Shown in place of the standard check mark while the item is checked.
  const TBitmap& CheckMark() const { return FCheckMark; }
  void SetCheckMark(const TBitmap& Value);
  bool CheckMarkUsed() const { return FCheckMarkUsed; }
  void SetCheckMarkUsed(bool Value);

  TClickEvent OnClick;

private:
  void AfterMessage(UINT Msg, WPARAM W, LPARAM L);
  void Rebuild();
  void Toggle();
  // Takes Picture as the check mark; the one it replaces is freed only once the menu lets go of it.
  void ReplaceCheckMark(TBitmap Picture);

  HMENU FMenu = nullptr;
  bool FActive = true;
  std::string FCaption;
  TBitmap FCheckMark;
  bool FCheckMarkUsed = true;
  std::unique_ptr<TWindowHook> FHook;
};

}  // namespace components
