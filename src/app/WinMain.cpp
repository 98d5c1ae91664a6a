// Start-up: the application object, then the main window from its design, then the message loop
// until that window is closed.
#include <windows.h>

#include "app/Main.h"
#include "components/ComApartment.h"
#include "forms/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::TApplication& app = forms::Application();  // also sets up the common controls
  components::TComApartment com;                    // the folder browser's new style needs it
  try {
    auto FrmMain = forms::CreateForm<app::TFrmMain>();
    app.Run(*FrmMain);
  } catch (...) {
    app.HandleException();
    return 1;
  }
  return 0;
}
