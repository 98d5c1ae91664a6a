// "GO!": the rip run, with this window as its front end.
#include "app/Main.h"

#include "dialogs/DlgPropsMain.h"

namespace app {

using namespace forms;

ripper::TRipRequest TFrmMain::RipRequest() const {
  ripper::TRipRequest r;
  r.SourcePath = EdtSrc->Text();
  for (const auto& [box, kind] : KindBoxes())
    if (box->Checked()) r.Kinds.Include(kind);
  // Tested in this order, the last selected one winning; none selected leaves the source folder.
  r.Mode = ripper::TOutputMode::omSourceFolder;
  if (RadSource->Checked()) r.Mode = ripper::TOutputMode::omSourceFolder;
  if (RadSpecify->Checked()) r.Mode = ripper::TOutputMode::omThisFolder;
  if (RadZip->Checked()) r.Mode = ripper::TOutputMode::omZipFile;
  r.OutputFolder = EdtSpecify->Text();
  return r;
}

// Errors go on to the form's window procedure, which hands them to the general error report.
void TFrmMain::BtnGOClick(TObject&) { ripper::RipRun(RipRequest(), Engine, *this); }

bool TFrmMain::ConfirmNames(std::string& Vendor, std::string& Name, std::string& Version) {
  auto dialog = std::make_unique<dialogs::TDlgProps>(*this);
  dialog->LoadNames(Vendor, Name, Version);
  if (dialog->ShowModal() == mrCancel) return false;
  Vendor = dialog->GameVendor;
  Name = dialog->GameName;
  Version = dialog->GameVersion;
  return true;
}

bool TFrmMain::ChooseZipFile(const std::string& BaseName, std::string& FileName) {
  // The extension is offered with the name: a base name such as "Acme - Game - 1.0.2" already ends
  // in something that looks like an extension, so the dialog would not add the default one, and
  // the archive would be saved as a file of no known type.
  SaveDlg.FileName = BaseName + ".zip";
  if (!SaveDlg.Execute(Handle())) return false;
  FileName = SaveDlg.FileName;
  return true;
}

}  // namespace app
