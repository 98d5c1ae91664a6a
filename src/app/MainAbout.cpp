// "About": who made this, in a message box.
#include "app/Main.h"

namespace app {

std::string AboutText() {
  static const char* const lines[] = {
      "Voxlet v 0.1 - First and last release",
      "",
      "You're not supposed to read this as I did,nt plan to share this soft..!",
      "But as you can read it, I probably changed my mind :)",
      "Greetingzzzzz",
      ">>> vxl <<<",
      "www.voxlet.example",
      "31 December 2005",
      "Happy new year....",
  };
  std::string text;
  for (const char* line : lines) {
    if (line != lines[0]) text += '\r';
    text += line;
  }
  return text;
}

void TFrmMain::Button1Click(forms::TObject&) {
  MessageBoxA(Handle(), AboutText().c_str(), AboutTitle, MB_ICONINFORMATION | MB_OK);
}

}  // namespace app
