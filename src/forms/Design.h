#pragma once
// A form's design table: the window's settings and its controls, as plain data.
#include <string>
#include <variant>
#include <vector>

#include "forms/Buttons.h"
#include "forms/Edit.h"
#include "forms/GroupBox.h"
#include "forms/Label.h"
#include "forms/ListView.h"

namespace forms {

enum class TBorderStyle { bsSingle, bsDialog };  // both fixed in size
enum class TPosition { poDesigned, poScreenCenter };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

using TControlArgs =
    std::variant<TButtonArgs, TCheckBoxArgs, TRadioButtonArgs, TEditArgs, TLabelArgs, TGroupBoxArgs, TListViewArgs>;

struct TControlDesign {
  std::string Name;
  std::string Parent;  // a group box named earlier in the table; empty for the form itself
  TControlArgs Args;
};

struct TFormDesign {
  std::string ClassName = "TForm";  // the window class, by which tools find the window
  std::string Caption{};
  int ClientWidth = 0;
  int ClientHeight = 0;
  TBorderStyle BorderStyle = TBorderStyle::bsSingle;
  unsigned BorderIcons = biSystemMenu | biMinimize;
  TPosition Position = TPosition::poScreenCenter;
  int Left = 0;  // with poDesigned, in screen pixels
  int Top = 0;
  std::string FontName = "MS Sans Serif";
  int FontSize = 8;  // points at 96 dots per inch
  bool KeyPreview = false;  // the form's key handlers see every key before the focused control
  std::string ActiveControl;  // focused first; empty for the first control in tab order
  // In creation order, which is also the tab order within each parent.
  std::vector<TControlDesign> Controls;
};

}  // namespace forms
