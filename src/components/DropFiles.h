#pragma once
// Makes its owner window accept files dropped from the desktop shell and reports every drop.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "components/WindowHook.h"
#include "forms/Form.h"
#include "rtl/StringList.h"

namespace components {

// DropPoint is in the client coordinates of the window that took the drop.
using TDropFileEvent = std::function<void(forms::TObject& Sender, POINT DropPoint, const std::string& DroppedFile)>;
// The list lives for the call only: a handler that wants the paths later copies them.
using TDropFilesEvent = std::function<void(forms::TObject& Sender, POINT DropPoint,
                                           const rtl::TStringList& DroppedFiles, int DropCount)>;

class TDropFiles : public forms::TObject {
public:
  // Creates Owner's window when it has none yet.
  explicit TDropFiles(forms::TForm& Owner);
  ~TDropFiles() override;

  // With the first path of a drop.
  TDropFileEvent OnDropFile;
  // With every path, in the shell's order; after OnDropFile when both are set.
  TDropFilesEvent OnDropFiles;

private:
  void AfterMessage(UINT Msg, WPARAM W, LPARAM L);
  void HandleDrop(HDROP Drop);

  forms::TForm& FOwner;
  LONG FPreviousExStyle = 0;
  std::unique_ptr<TWindowHook> FHook;
};

}  // namespace components
