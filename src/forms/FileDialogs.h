#pragma once
// The system's open-file and save-file dialogs.
#include <windows.h>

#include <string>

namespace forms {

enum TOpenOption : unsigned {
  ofOverwritePrompt = 1,  // asks before an existing file is chosen for saving
  ofHideReadOnly = 2,     // no read-only check box
  ofEnableSizing = 4,     // the dialog can be resized
  ofFileMustExist = 8,
  ofPathMustExist = 16,
  ofNoChangeDir = 32,
};

class TOpenDialog {
public:
  virtual ~TOpenDialog() = default;

  std::string Title;
  // Pairs of description and pattern separated by vertical bars: "Games (*.jar)|*.jar|All|*.*".
  std::string Filter;
  int FilterIndex = 1;  // from 1
  std::string DefaultExt;  // with or without its leading full stop
  std::string InitialDir;
  std::string FileName;  // the initial name in, the chosen full path out
  unsigned Options = ofHideReadOnly | ofEnableSizing;

  // Shows the dialog owned by Owner (the active window when null). False when cancelled; FileName
  // is then left as it was.
  bool Execute(HWND Owner = nullptr);

protected:
  virtual BOOL Run(OPENFILENAMEA& Ofn) const;
};

class TSaveDialog : public TOpenDialog {
protected:
  BOOL Run(OPENFILENAMEA& Ofn) const override;
};

}  // namespace forms
