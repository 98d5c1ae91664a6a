#pragma once
// The main window: the source archive and what its descriptor says, the kinds to rip, where the
// pieces go, and "GO!". It keeps no data besides its controls and components: every handler reads
// what it needs from a control when it needs it.
#include <memory>
#include <string>

#include "components/CheckMark.h"
#include "components/DropFiles.h"
#include "components/ShellDialog.h"
#include "components/SystemOnTop.h"
#include "forms/FileDialogs.h"
#include "forms/Form.h"
#include "ripper/MediaKinds.h"
#include "ripper/RipRun.h"
#include "zip/LumZip.h"

namespace app {

// A kind check box of the "Rip" group and the kind it adds to a run.
struct TKindBox {
  const char* Name;
  ripper::TMediaKind Kind;
};
// In the order the quick-select buttons set them.
inline constexpr TKindBox KindBoxes[] = {
    {"ChkMID", ripper::mkMidi}, {"ChkAMR", ripper::mkAmr}, {"ChkMP3", ripper::mkMp3}, {"ChkWAV", ripper::mkWav},
    {"ChkPNG", ripper::mkPng},  {"ChkGIF", ripper::mkGif}, {"ChkJPG", ripper::mkJpg}, {"ChkBMP", ripper::mkBmp},
};

forms::TFormDesign FrmMainDesign();
// The About box's nine lines, each ended by a lone carriage return but the last.
std::string AboutText();
inline constexpr const char* AboutTitle = "About the stuff";

class TFrmMain : public forms::TForm, public ripper::TRipFrontEnd {
public:
  TFrmMain();
  ~TFrmMain() override;

  // Components, created after the controls in this order. The drop receiver and the always-on-top
  // item hook the window's procedure, so they go in reverse, each putting back what it found.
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
  void OnCreate() override;

private:
  void CreateComponents();
  void SetKinds(ripper::TMediaKinds Kinds);
  void LoadFile(const std::string& FileName);
};

}  // namespace app
