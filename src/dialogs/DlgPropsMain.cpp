#include "dialogs/DlgPropsMain.h"

#include <mmsystem.h>

#include <cstring>

#include "rtl/Exceptions.h"

namespace dialogs {

using namespace forms;

TDlgProps::TDlgProps(TForm& Owner) : TForm(DlgPropsDesign(), &Owner) {}

void TDlgProps::BindControls() {
  Bind(BtnOk, "BtnOk");
  Bind(EditVendor, "EditVendor");
  Bind(EditName, "EditName");
  Bind(EditVersion, "EditVersion");
  Bind(EdtSample, "EdtSample");
}

void TDlgProps::OnCreate() {
  for (TEdit* edit : {EditVendor, EditName, EditVersion}) {
    edit->OnChange = [this](TObject& Sender) { EditVendorChange(Sender); };
    edit->OnKeyPress = [this](TObject& Sender, char& Key) { EditVendorKeyPress(Sender, Key); };
    edit->OnPaste = [this](TObject& Sender, std::string& Text) { EditVendorPaste(Sender, Text); };
  }
  BtnOk->OnClick = [this](TObject& Sender) { BtnOkClick(Sender); };
  OnKeyDown = [this](TObject& Sender, WORD& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
}

void TDlgProps::LoadNames(const std::string& Vendor, const std::string& Name, const std::string& Version) {
  CreateHandle();
  EditVendor->SetText(Vendor);
  EditName->SetText(Name);
  EditVersion->SetText(Version);
}

bool TDlgProps::RefusedChar(char C) { return C != '\0' && std::strchr("\"*/:<>?\\|", C) != nullptr; }

void TDlgProps::EditVendorChange(TObject&) {
  EdtSample->SetText(rtl::Format("%s - %s - %s", EditVendor->Text().c_str(), EditName->Text().c_str(),
                                 EditVersion->Text().c_str()) +
                     " - File 01.mid");
}

void TDlgProps::EditVendorKeyPress(TObject&, char& Key) {
  if (!RefusedChar(Key)) return;
  Key = 0;
  sndPlaySoundA("SD", SND_ASYNC);
}

// What the key filter keeps out must not come in through the clipboard either: the strings become
// folder and file names, and a pasted backslash would step out of the output folder.
void TDlgProps::EditVendorPaste(TObject&, std::string& Text) {
  std::string kept;
  for (char c : Text)
    if (!RefusedChar(c)) kept += c;
  if (kept.size() == Text.size()) return;
  Text = kept;
  sndPlaySoundA("SD", SND_ASYNC);
}

void TDlgProps::BtnOkClick(TObject&) {
  GameVendor = EditVendor->Text();
  GameName = EditName->Text();
  GameVersion = EditVersion->Text();
}

void TDlgProps::FormKeyDown(TObject&, WORD& Key, TShiftState) {
  if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

}  // namespace dialogs
