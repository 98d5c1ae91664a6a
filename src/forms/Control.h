#pragma once
// Base of the controls: a real Win32 child window, subclassed so that its keys and focus pass
// through the form first, and found again from its handle by that subclass.
#include <windows.h>

#include <string>

#include "forms/Subclass.h"
#include "forms/Types.h"

namespace forms {

class TForm;

class TControl : public TObject, private TWindowSubclass {
public:
  ~TControl() override;

  // The control behind a window handle, or nullptr when the window is not one of ours.
  static TControl* FromHandle(HWND Wnd);

  HWND Handle() const { return FHandle; }
  TForm& Form() const { return FForm; }
  const std::string& Name() const { return FName; }
  int Id() const { return FId; }

  std::string Text() const;
  // Sets the text only when it differs, so a change handler fires for real changes only.
  void SetText(const std::string& Value);
  bool Enabled() const;
  void SetEnabled(bool Value);
  bool Visible() const;
  void SetVisible(bool Value);
  void SetFocus();
  bool Focused() const;
  // Position within the parent's client area.
  TBounds Bounds() const;

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;

  // Runs the key preview of the form and then this control's key handlers on a WM_KEYDOWN,
  // WM_SYSKEYDOWN or WM_CHAR. Returns false when a handler swallowed the key; Key may be replaced.
  bool DoKey(UINT Msg, WPARAM& Key);

  // Notifications from the form's dispatch: a WM_COMMAND code, a WM_NOTIFY block.
  virtual void Command(WORD Code);
  virtual LRESULT Notify(NMHDR& Header);

protected:
  TControl(TForm& Form, std::string Name);
  // Creates the window as a child of Parent and subclasses it. Style gets WS_CHILD | WS_VISIBLE.
  void CreateWnd(HWND Parent, const char* ClassName, const std::string& Text, DWORD Style, DWORD ExStyle,
                 const TBounds& Bounds);
  // The subclass's window procedure; overrides end with the inherited one.
  virtual LRESULT ControlProc(UINT Msg, WPARAM W, LPARAM L);
  LRESULT CallDefault(UINT Msg, WPARAM W, LPARAM L);

private:
  LRESULT SubclassMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) override;
  void Detach();

  TForm& FForm;
  std::string FName;
  int FId = 0;
  HWND FHandle = nullptr;
};

}  // namespace forms
