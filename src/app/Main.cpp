// Start-up of the Windows program. For now an empty form with the main window's settings stands
// where the main form will be.
#include <windows.h>

#include "forms/Application.h"
#include "forms/Form.h"

namespace {

forms::TFormDesign PlaceholderDesign() {
  forms::TFormDesign d;
  d.ClassName = "TFrmMain";
  d.Caption = "Voxlet";
  d.ClientWidth = 422;
  d.ClientHeight = 482;
  return d;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::TApplication& app = forms::Application();  // also sets up the common controls
  try {
    auto main = forms::CreateForm<forms::TForm>(PlaceholderDesign());
    app.Run(*main);
  } catch (...) {
    app.HandleException();
    return 1;
  }
  return 0;
}
