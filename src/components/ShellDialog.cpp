#include "components/ShellDialog.h"

#include <shlobj.h>

#include <iterator>

#include "forms/DisabledWindows.h"
#include "rtl/Exceptions.h"

namespace components {
namespace {

constexpr UINT FlagValues[] = {
    BIF_RETURNONLYFSDIRS, BIF_DONTGOBELOWDOMAIN, BIF_STATUSTEXT,       BIF_RETURNFSANCESTORS, BIF_EDITBOX,
    BIF_VALIDATE,         BIF_NEWDIALOGSTYLE,    BIF_BROWSEINCLUDEURLS, BIF_BROWSEFORCOMPUTER, BIF_BROWSEFORPRINTER,
    BIF_BROWSEINCLUDEFILES, BIF_SHAREABLE,       BIF_USENEWUI,
};
static_assert(std::size(FlagValues) == bfUseNewUI + 1);

// The platform's path limit and one more.
constexpr size_t PathBuffer = MAX_PATH + 1;

// The item lists the shell hands out go back to the shell's allocator, whatever happens after.
struct TItemLists {
  LPITEMIDLIST Root = nullptr;
  LPITEMIDLIST Chosen = nullptr;
  ~TItemLists() {
    IMalloc* malloc = nullptr;
    if (FAILED(SHGetMalloc(&malloc)) || !malloc) return;
    if (Root) malloc->Free(Root);
    if (Chosen) malloc->Free(Chosen);
    malloc->Release();
  }
};

}  // namespace

UINT BrowseFlagsWord(TShellBrowseFlags Flags) {
  UINT word = 0;
  for (int f = 0; f <= bfUseNewUI; ++f)
    if (Flags.Contains(static_cast<TShellBrowseFlag>(f))) word |= FlagValues[f];
  return word;
}

bool TShellDialog::Execute() {
  char displayName[PathBuffer] = {};
  char path[PathBuffer] = {};
  TItemLists lists;
  if (FAILED(SHGetSpecialFolderLocation(FOwner.Handle(), static_cast<int>(Root), &lists.Root)))
    throw rtl::Exception(SShellDialogError);

  BROWSEINFOA info{};
  info.hwndOwner = FOwner.Handle();
  info.pidlRoot = lists.Root;
  info.pszDisplayName = displayName;
  info.lpszTitle = Text.c_str();
  info.ulFlags = BrowseFlagsWord(Flags);
  {
    // Every visible, enabled window of the thread, the owner too, while the picker runs.
    forms::TDisabledWindows disabled;
    lists.Chosen = SHBrowseForFolderA(&info);
  }
  if (!lists.Chosen) return false;
  if (!SHGetPathFromIDListA(lists.Chosen, path)) path[0] = '\0';
  FFolder = path;
  if (OnExecute) OnExecute(*this);
  return true;
}

}  // namespace components
