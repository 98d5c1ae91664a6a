#include "dialogs/DlgPropsMain.h"

namespace dialogs {

using namespace forms;

forms::TFormDesign DlgPropsDesign() {
  TFormDesign d;
  d.ClassName = "TDlgProps";
  d.Caption = "Choose Filename options";
  d.ClientWidth = 432;
  d.ClientHeight = 198;
  d.BorderStyle = TBorderStyle::bsSingle;
  d.BorderIcons = biSystemMenu;
  d.Position = TPosition::poScreenCenter;
  d.KeyPreview = true;
  // Cancel comes first in the tab order and no control is named to take the focus: it opens on Cancel.
  d.Controls = {
      {"BtnCancel", "", TButtonArgs{.Caption = "&Cancel", .Bounds = {272, 168, 75, 25}, .ModalResult = mrCancel}},
      {"BtnOk", "", TButtonArgs{.Caption = "&OK", .Bounds = {352, 168, 75, 25}, .Default = true, .ModalResult = mrOk}},
      {"GroupBox1", "", TGroupBoxArgs{"Options for exported files", {8, 4, 417, 157}}},
      {"Label1", "GroupBox1", TLabelArgs{"Game vendor", {8, 28, 81, 21}, TTextLayout::tlCenter}},
      {"Label2", "GroupBox1", TLabelArgs{"Game name", {8, 52, 81, 21}, TTextLayout::tlCenter}},
      {"Label3", "GroupBox1", TLabelArgs{"Game version", {8, 76, 81, 21}, TTextLayout::tlCenter}},
      {"EditVendor", "GroupBox1", TEditArgs{.Bounds = {96, 28, 309, 21}}},
      {"EditName", "GroupBox1", TEditArgs{.Bounds = {96, 52, 309, 21}}},
      {"EditVersion", "GroupBox1", TEditArgs{.Bounds = {96, 76, 309, 21}}},
      {"GroupBox2", "GroupBox1", TGroupBoxArgs{"Sample output filename", {8, 104, 401, 45}}},
      {"EdtSample", "GroupBox2", TEditArgs{.Bounds = {8, 16, 381, 21}, .ReadOnly = true}},
  };
  return d;
}

}  // namespace dialogs
