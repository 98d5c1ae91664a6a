#pragma once
// The shell's folder browser, shown modally over the owner window; yields the chosen folder's path.
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "forms/Form.h"

namespace components {

// The shell folder at the top of the tree, by the shell's own folder numbers.
enum class TShellRoot : int {
  srDesktop = 0,
  srInternet = 1,
  srPrograms = 2,
  srControls = 3,
  srPrinters = 4,
  srPersonnal = 5,
  srFavorites = 6,
  srStartup = 7,
  srRecent = 8,
  srSendTo = 9,
  srBitBucket = 10,
  srStartMenu = 11,
  srDesktopDirectory = 16,
  srDrivers = 17,
  srNetwork = 18,
  srNethood = 19,
  srFonts = 20,
  srTemplates = 21,
  srCommonStartMenu = 22,
  srCommonPrograms = 23,
  srCommonStartup = 24,
  srCommonDesktopDirectory = 25,
  srAppData = 26,
  srPrintHood = 27,
  srAltStartup = 29,
  srCommonAltStartup = 30,
  srCommonFavorites = 31,
  srInternetCache = 32,
  srCookies = 33,
  srHistory = 34,
};

// Options of the browser, in set-bit order.
enum TShellBrowseFlag : std::uint8_t {
  bfReturnOnlyFSDirs,
  bfDontGobeLowDomain,
  bfStatusText,
  bfReturnFSAncestors,
  bfEditBox,
  bfValidate,
  bfNewDialogStyle,
  bfBrowseIncludeURLs,
  bfBrowseForComputer,
  bfBrowseForPrinter,
  bfBrowseIncludeFiles,
  bfShareable,
  bfUseNewUI,
};

// A set of flags: bit N stands for flag N.
class TShellBrowseFlags {
public:
  constexpr TShellBrowseFlags() = default;
  constexpr TShellBrowseFlags(std::initializer_list<TShellBrowseFlag> Flags) {
    for (TShellBrowseFlag f : Flags) FBits = static_cast<std::uint16_t>(FBits | (1u << f));
  }
  constexpr bool Contains(TShellBrowseFlag Flag) const noexcept { return (FBits >> Flag) & 1u; }
  constexpr std::uint16_t Bits() const noexcept { return FBits; }

private:
  std::uint16_t FBits = 0;
};

// The browser's flags word: the values of the flags present, ORed.
UINT BrowseFlagsWord(TShellBrowseFlags Flags);

inline constexpr const char* SShellDialogError = "Impossible d'afficher la boite de dialogue de s\xE9lection";

class TShellDialog : public forms::TObject {
public:
  // Owner is the browser's owner window.
  explicit TShellDialog(forms::TForm& Owner) : FOwner(Owner) {}

  TShellRoot Root = TShellRoot::srDesktop;
  TShellBrowseFlags Flags;
  // The instruction above the tree.
  std::string Text;
  // After a successful choice, with Folder set.
  forms::TNotifyEvent OnExecute;

  // True when the user chose a folder, false when they cancelled. Raises when the root cannot be had.
  // The thread's other windows take no input meanwhile.
  bool Execute();
  // The file-system path of the last successful choice; empty until then.
  const std::string& Folder() const { return FFolder; }

private:
  forms::TForm& FOwner;
  std::string FFolder;
};

}  // namespace components
