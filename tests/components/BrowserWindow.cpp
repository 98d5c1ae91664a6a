/*
 * Drives the shell's folder browser through window messages: its tree is found by enumerating
 * children, told what to select and read back until it agrees, and then the dialog is confirmed.
 */
#include "components/BrowserWindow.h"

#include <commctrl.h>
#include <shlobj.h>

#include "forms/Robot.h"

namespace testing_support {

namespace {

struct TSearch {
  const char* ClassName;
  const char* Text;
  HWND Found;
};

// Returning FALSE stops the enumeration at the first match. Class names compare without case, so
// "Static" finds "STATIC"; the text must match exactly.
BOOL CALLBACK MatchChild(HWND Wnd, LPARAM L) {
  auto& s = *reinterpret_cast<TSearch*>(L);
  if (lstrcmpiA(ClassNameOf(Wnd).c_str(), s.ClassName) == 0 && (!s.Text || WindowText(Wnd) == s.Text)) {
    s.Found = Wnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindDescendant(HWND Parent, const char* ClassName, const char* Text) {
  TSearch search{ClassName, Text, nullptr};
  EnumChildWindows(Parent, &MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

std::string SelectedText(HWND Tree) {
  char text[MAX_PATH] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(Tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!item.hItem || !SendMessageA(Tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return {};
  return text;
}

void ChooseInBrowser(TRobot& Robot, HWND Dialog, const std::string& Folder) {
  const HWND tree = FindDescendant(Dialog, "SysTreeView32");
  // Tree items show only the last part: "one" for "C:\Temp\one".
  const std::string leaf = Folder.substr(Folder.rfind('\\') + 1);
  Robot.WaitUntil(
      [&] {
        SendMessageA(Dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(Folder.c_str()));
        return SelectedText(tree) == leaf;
      },
      "the browser to select " + Folder);
  // Posted, not sent, so the robot does not wait while the dialog closes.
  PostMessageA(Dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace testing_support
