#include "app/Main.h"

#include "ripper/GameDescriptor.h"
#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

namespace app {

using namespace forms;

TFrmMain::TFrmMain() : TForm(FrmMainDesign()) {}

// The components let go in the reverse order of their creation; members do that on their own.
TFrmMain::~TFrmMain() = default;

void TFrmMain::BindControls() {
  Bind(EdtSrc, "EdtSrc");
  Bind(BtnLoad, "BtnLoad");
  Bind(ListProps, "ListProps");
  Bind(ChkMID, "ChkMID");
  Bind(ChkAMR, "ChkAMR");
  Bind(ChkMP3, "ChkMP3");
  Bind(ChkWAV, "ChkWAV");
  Bind(ChkPNG, "ChkPNG");
  Bind(ChkGIF, "ChkGIF");
  Bind(ChkJPG, "ChkJPG");
  Bind(ChkBMP, "ChkBMP");
  Bind(BtnAudio, "BtnAudio");
  Bind(BtnImages, "BtnImages");
  Bind(BtnBoth, "BtnBoth");
  Bind(BtnNone, "BtnNone");
  Bind(RadSpecify, "RadSpecify");
  Bind(RadSource, "RadSource");
  Bind(RadZip, "RadZip");
  Bind(EdtSpecify, "EdtSpecify");
  Bind(BtnBrowseFolder, "BtnBrowseFolder");
  Bind(BtnGO, "BtnGO");
  Bind(Button1, "Button1");
}

std::array<std::pair<TCheckBox*, ripper::TMediaKind>, 8> TFrmMain::KindBoxes() const {
  return {{{ChkMID, ripper::mkMidi},
           {ChkAMR, ripper::mkAmr},
           {ChkMP3, ripper::mkMp3},
           {ChkWAV, ripper::mkWav},
           {ChkPNG, ripper::mkPng},
           {ChkGIF, ripper::mkGif},
           {ChkJPG, ripper::mkJpg},
           {ChkBMP, ripper::mkBmp}}};
}

void TFrmMain::OnCreate() {
  auto click = [this](TButton* Button, void (TFrmMain::*Handler)(TObject&)) {
    Button->OnClick = [this, Handler](TObject& Sender) { (this->*Handler)(Sender); };
  };
  click(BtnLoad, &TFrmMain::BtnLoadClick);
  click(BtnAudio, &TFrmMain::BtnAudioClick);
  click(BtnImages, &TFrmMain::BtnImagesClick);
  click(BtnBoth, &TFrmMain::BtnBothClick);
  click(BtnNone, &TFrmMain::BtnNoneClick);
  click(Button1, &TFrmMain::Button1Click);
  click(BtnGO, &TFrmMain::BtnGOClick);
  click(BtnBrowseFolder, &TFrmMain::BtnBrowseFolderClick);
  for (TRadioButton* radio : {RadSpecify, RadSource, RadZip})
    radio->OnClick = [this](TObject& Sender) { RadSpecifyClick(Sender); };
  CreateComponents();
}

void TFrmMain::CreateComponents() {
  Dropper = std::make_unique<components::TDropFiles>(*this);
  Dropper->OnDropFile = [this](TObject& Sender, POINT Point, const std::string& File) {
    DropperDropFile(Sender, Point, File);
  };
  SystemOnTop1 = std::make_unique<components::TSystemOnTop>(*this);
  SystemOnTop1->SetCaption("Toujours visible");
  SystemOnTop1->SetCheckMark(components::LightCheckMark());
  SaveDlg.Title = "Save zip file";
  SaveDlg.Filter = "Zip archive (*.zip)|*.zip|All files (*.*)|*.*";
  SaveDlg.FilterIndex = 1;
  SaveDlg.DefaultExt = ".zip";
  SaveDlg.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
  OpenDlg.Title = "Load jar file";
  OpenDlg.Filter = "Java games (*.jar)|*.jar|All files (*.*)|*.*";
  OpenDlg.FilterIndex = 1;
  OpenDlg.DefaultExt = ".jar";
  OpenDlg.Options = ofHideReadOnly | ofEnableSizing;
  ShellDlg = std::make_unique<components::TShellDialog>(*this);
  ShellDlg->Root = components::TShellRoot::srDesktop;
  ShellDlg->Flags = {components::bfReturnOnlyFSDirs, components::bfNewDialogStyle};
  ShellDlg->Text = "Select folder to extract files";
  Engine.SetSaveMethod(zip::TZipSaveMethod::FastSave);
  Engine.SetStoreRelativePath(true);
  Engine.SetStoreFolders(true);
  Engine.SetCompressionType(zip::TZipCompressionType::ctMaximum);
  Engine.SetUseTempFiles(false);
  Engine.SetOverwriteAction(zip::TOverwriteAction::oaSkip);
  Engine.SetReadOnly(false);
  Engine.SetApplyAtributes(true);
}

bool TFrmMain::ReadGameDescriptor(const std::string& Path, std::string& Name, std::string& Vendor,
                                  std::string& Version, std::string& FileSize) {
  const bool read = ripper::ReadGameDescriptor(Engine, Path, Name, Vendor, Version);
  // The size in bytes of whatever file was named, archive or not; nothing when it cannot be read.
  try {
    rtl::TFileStream file(Path, rtl::fmOpenRead | rtl::fmShareDenyNone);
    FileSize = rtl::Format("%lld bytes", static_cast<long long>(file.Size()));
  } catch (const rtl::Exception&) {
  }
  return read;
}

void TFrmMain::LoadFile(const std::string& FileName) {
  EdtSrc->SetText(FileName);
  std::string name, vendor, version, size;
  ReadGameDescriptor(EdtSrc->Text(), name, vendor, version, size);  // whatever it left is shown
  ListProps->SetSubItem(0, 0, name);
  ListProps->SetSubItem(1, 0, vendor);
  ListProps->SetSubItem(2, 0, version);
  ListProps->SetSubItem(3, 0, size);
}

void TFrmMain::BtnLoadClick(TObject&) {
  if (OpenDlg.Execute(Handle())) LoadFile(OpenDlg.FileName);
}

// The drop point and any further files do not matter: the first file is loaded as "Load" would.
void TFrmMain::DropperDropFile(TObject&, POINT, const std::string& DroppedFile) { LoadFile(DroppedFile); }

void TFrmMain::SetKinds(ripper::TMediaKinds Kinds) {
  for (const auto& [box, kind] : KindBoxes()) box->SetChecked(Kinds.Contains(kind));
}

void TFrmMain::BtnAudioClick(TObject&) { SetKinds(ripper::AudioKinds()); }
void TFrmMain::BtnImagesClick(TObject&) { SetKinds(ripper::ImageKinds()); }
void TFrmMain::BtnBothClick(TObject&) { SetKinds(ripper::TMediaKinds(0xFF)); }
void TFrmMain::BtnNoneClick(TObject&) { SetKinds(ripper::TMediaKinds()); }

void TFrmMain::RadSpecifyClick(TObject&) {
  // Disabling keeps the typed folder for when the mode comes back.
  const bool specify = RadSpecify->Checked();
  EdtSpecify->SetEnabled(specify);
  BtnBrowseFolder->SetEnabled(specify);
}

// The folder picker arrives with the helper components; until then the button does nothing.
void TFrmMain::BtnBrowseFolderClick(TObject&) {
  if (ShellDlg->Execute()) EdtSpecify->SetText(ShellDlg->Folder());
}

}  // namespace app
