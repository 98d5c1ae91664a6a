#pragma once
// The filename options dialog: the user confirms the vendor, game name and version that name every
// file of a rip run, sees a sample of the resulting file name, and cannot type the characters that
// a file name may not hold.
#include <string>

#include "forms/Buttons.h"
#include "forms/Edit.h"
#include "forms/Form.h"

namespace dialogs {

class TDlgProps : public forms::TForm {
public:
  explicit TDlgProps(forms::TForm& Owner);

  // Puts the three strings into the edits, in this order.
  void LoadNames(const std::string& Vendor, const std::string& Name, const std::string& Version);

  // Set by OK, as typed.
  std::string GameVendor;
  std::string GameName;
  std::string GameVersion;

  // The characters the key filter refuses.
  static bool RefusedChar(char C);

  // The design's controls that the dialog works with, bound when it is built.
  forms::TButton* BtnOk = nullptr;
  forms::TEdit* EditVendor = nullptr;
  forms::TEdit* EditName = nullptr;
  forms::TEdit* EditVersion = nullptr;
  forms::TEdit* EdtSample = nullptr;

protected:
  void BindControls() override;
  void OnCreate() override;

private:
  void EditVendorChange(forms::TObject& Sender);
  void EditVendorKeyPress(forms::TObject& Sender, char& Key);
  void EditVendorPaste(forms::TObject& Sender, std::string& Text);
  void BtnOkClick(forms::TObject& Sender);
  void FormKeyDown(forms::TObject& Sender, WORD& Key, forms::TShiftState Shift);
};

forms::TFormDesign DlgPropsDesign();

}  // namespace dialogs
