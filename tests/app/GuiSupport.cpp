#include "app/GuiSupport.h"

#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "ZipBuilder.h"
#include "forms/Control.h"
#include "forms/Robot.h"
#include "rtl/FileSystem.h"

namespace testing_support {

app::TFrmMain& SharedMain() {
  static std::unique_ptr<app::TFrmMain> main = [] {
    auto form = forms::CreateForm<app::TFrmMain>();
    form->Show();
    return form;
  }();
  return *main;
}

namespace {

struct TNameSearch {
  const std::string* Name;
  HWND Found = nullptr;
};

BOOL CALLBACK MatchName(HWND Wnd, LPARAM Search) {
  auto* s = reinterpret_cast<TNameSearch*>(Search);
  const forms::TControl* c = forms::TControl::FromHandle(Wnd);
  if (c && c->Name() == *s->Name) {
    s->Found = Wnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindNamed(HWND Top, const std::string& Name) {
  TNameSearch s{&Name};
  EnumChildWindows(Top, &MatchName, reinterpret_cast<LPARAM>(&s));
  return s.Found;
}

HWND FileNameField(HWND Dialog) {
  HWND field = GetDlgItem(Dialog, 0x47C);  // the combo box of the explorer layout
  return field ? field : GetDlgItem(Dialog, 0x480);
}

std::vector<int> VisibleButtons(HWND Box) {
  std::vector<int> ids;
  for (HWND c = GetWindow(Box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c) && lstrcmpiA(ClassNameOf(c).c_str(), "Button") == 0) ids.push_back(GetDlgCtrlID(c));
  return ids;
}

void SetWindowTextOf(HWND Wnd, const std::string& Text) {
  SendMessageA(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
}

std::string GameJar(const std::string& Vendor, const std::string& Name, const std::string& Version) {
  std::string manifest = "Manifest-Version: 1.0\r\n";
  if (!Name.empty()) manifest += "MIDlet-Name: " + Name + "\r\n";
  if (!Vendor.empty()) manifest += "MIDlet-Vendor: " + Vendor + "\r\n";
  if (!Version.empty()) manifest += "MIDlet-Version: " + Version + "\r\n";
  const std::string tune = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26);
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = manifest});
  a.Entries.push_back({.Name = "music.bin", .Data = tune + tune});
  a.Entries.push_back({.Name = "icon.png", .Data = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, 'p')});
  a.Entries.push_back({.Name = "shot.amr", .Data = "#!AMR\n" + std::string(32, '\0'), .Method = 0});
  return BuildZip(a);
}

void WriteFile(const std::string& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary) << Data;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileExists(const std::string& Path) { return rtl::FileExists(Path); }

}  // namespace testing_support
