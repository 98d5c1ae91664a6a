#pragma once
// The main window: the source archive and what its descriptor says, the kinds to rip, where the
// pieces go, and "GO!". It keeps no data besides its controls and components: every handler reads
// what it needs from a control when it needs it.
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "components/CheckMark.h"
#include "components/DropFiles.h"
#include "components/ShellDialog.h"
#include "components/SystemOnTop.h"
#include "forms/Buttons.h"
#include "forms/Edit.h"
#include "forms/FileDialogs.h"
#include "forms/Form.h"
#include "forms/ListView.h"
#include "ripper/MediaKinds.h"
#include "ripper/RipRun.h"
#include "zip/LumZip.h"

namespace app {

forms::TFormDesign FrmMainDesign();
// The About box's nine lines, each ended by a lone carriage return but the last.
std::string AboutText();
inline constexpr const char* AboutTitle = "About the stuff";

class TFrmMain : public forms::TForm, public ripper::TRipFrontEnd {
public:
  TFrmMain();
  ~TFrmMain() override;

  // The design's controls, bound when the window is built (the form owns them).
  forms::TEdit* EdtSrc = nullptr;
  forms::TButton* BtnLoad = nullptr;
  forms::TListView* ListProps = nullptr;
  forms::TCheckBox* ChkMID = nullptr;
  forms::TCheckBox* ChkAMR = nullptr;
  forms::TCheckBox* ChkMP3 = nullptr;
  forms::TCheckBox* ChkWAV = nullptr;
  forms::TCheckBox* ChkPNG = nullptr;
  forms::TCheckBox* ChkGIF = nullptr;
  forms::TCheckBox* ChkJPG = nullptr;
  forms::TCheckBox* ChkBMP = nullptr;
  forms::TButton* BtnAudio = nullptr;
  forms::TButton* BtnImages = nullptr;
  forms::TButton* BtnBoth = nullptr;
  forms::TButton* BtnNone = nullptr;
  forms::TRadioButton* RadSpecify = nullptr;
  forms::TRadioButton* RadSource = nullptr;
  forms::TRadioButton* RadZip = nullptr;
  forms::TEdit* EdtSpecify = nullptr;
  forms::TButton* BtnBrowseFolder = nullptr;
  forms::TButton* BtnGO = nullptr;
  forms::TButton* Button1 = nullptr;

  // Components, created after the controls in this order. The drop receiver and the always-on-top
  // item each subclass the window, so they may go in any order.
  std::unique_ptr<components::TDropFiles> Dropper;
  std::unique_ptr<components::TSystemOnTop> SystemOnTop1;
  forms::TSaveDialog SaveDlg;
  forms::TOpenDialog OpenDlg;
  std::unique_ptr<components::TShellDialog> ShellDlg;
  zip::TLumZip Engine;

  // The game descriptor of the archive at Path, read with Engine; the outputs stay as the reader
  // left them (empty when it failed before reading the descriptor).
  bool ReadGameDescriptor(const std::string& Path, std::string& Name, std::string& Vendor, std::string& Version,
                          std::string& FileSize);

  // Handlers.
  void BtnLoadClick(forms::TObject& Sender);
  void BtnAudioClick(forms::TObject& Sender);
  void BtnImagesClick(forms::TObject& Sender);
  void BtnBothClick(forms::TObject& Sender);
  void BtnNoneClick(forms::TObject& Sender);
  void RadSpecifyClick(forms::TObject& Sender);
  void Button1Click(forms::TObject& Sender);
  void BtnGOClick(forms::TObject& Sender);
  void BtnBrowseFolderClick(forms::TObject& Sender);
  // A loaded or dropped file: its path into EdtSrc, and what its descriptor says into the list.
  void DropperDropFile(forms::TObject& Sender, POINT DropPoint, const std::string& DroppedFile);

  // The rip run's two questions, answered with the filename options dialog and SaveDlg.
  bool ConfirmNames(std::string& Vendor, std::string& Name, std::string& Version) override;
  bool ChooseZipFile(const std::string& BaseName, std::string& FileName) override;

  // What "GO!" hands to the rip run, read from the controls.
  ripper::TRipRequest RipRequest() const;

protected:
  void BindControls() override;
  void OnCreate() override;

private:
  // Each kind check box of the "Rip" group and the kind it adds to a run, in the order the
  // quick-select buttons set them.
  std::array<std::pair<forms::TCheckBox*, ripper::TMediaKind>, 8> KindBoxes() const;
  void CreateComponents();
  void SetKinds(ripper::TMediaKinds Kinds);
  void LoadFile(const std::string& FileName);
};

}  // namespace app
