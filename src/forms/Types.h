#pragma once
// Small types shared by the forms and their controls.
#include <windows.h>

#include <functional>
#include <string>

namespace forms {

// Base of everything that can be the Sender of an event.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// The result a modal form closes with; the values are those of the system's dialog identifiers.
enum TModalResult : int {
  mrNone = 0,
  mrOk = IDOK,
  mrCancel = IDCANCEL,
  mrAbort = IDABORT,
  mrRetry = IDRETRY,
  mrIgnore = IDIGNORE,
  mrYes = IDYES,
  mrNo = IDNO,
};

// Modifier keys held down with a key, as a set of bits.
enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

// Position and size in client pixels of the parent, at 96 dots per inch.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

using TNotifyEvent = std::function<void(TObject& Sender)>;
// Setting Key to 0 swallows the key.
using TKeyEvent = std::function<void(TObject& Sender, WORD& Key, TShiftState Shift)>;
// Setting Key to 0 refuses the character; another value replaces it.
using TKeyPressEvent = std::function<void(TObject& Sender, char& Key)>;
// Text about to be pasted, which the handler may change.
using TPasteEvent = std::function<void(TObject& Sender, std::string& Text)>;

}  // namespace forms
