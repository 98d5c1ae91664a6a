#pragma once
// A top-level window built from its design table, with its controls as child windows.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/Design.h"
#include "forms/Subclass.h"
#include "rtl/Exceptions.h"

namespace forms {

class TForm : public TObject, private TWindowSubclass {
public:
  explicit TForm(TFormDesign Design, TForm* Owner = nullptr);
  ~TForm() override;

  // The form behind a window handle, or nullptr when the window is not a form.
  static TForm* FromHandle(HWND Wnd);

  // Creates the window and the controls of the design, then calls OnCreate. Once only; Show and
  // ShowModal call it when needed. Not to be called from a constructor (OnCreate is virtual).
  void CreateHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  HWND Handle() const { return FHandle; }
  const TFormDesign& Design() const { return FDesign; }
  HFONT Font() const { return FFont.get(); }
  bool KeyPreview() const { return FDesign.KeyPreview; }
  std::string Caption() const;

  void Show();
  void Hide();
  bool Visible() const;
  // A modal form closes with mrCancel; the main form ends the application; any other form hides.
  void Close();

  // Shows the form with every other window of the thread disabled, until a modal result is set.
  TModalResult ShowModal();
  bool Modal() const { return FModal; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value);

  TControl* FindControl(const std::string& Name) const;
  // The control of that name and kind; a missing one is a programming error and raises.
  template <class T>
  T& Control(const std::string& Name) const {
    if (auto* c = dynamic_cast<T*>(FindControl(Name))) return *c;
    throw rtl::Exception("No control " + Name + " of that kind in " + FDesign.Caption);
  }

  // Seen first when the design has key preview on; set Key to 0 to swallow it.
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;

  // For the controls.
  int NextControlId() { return FNextId++; }
  void ControlFocused(TControl* Control);

protected:
  // A derived form binds its typed control members here, once, when the form is built: after the
  // design's controls exist and before OnCreate. A name missing from the design raises then.
  virtual void BindControls() {}
  template <class T>
  void Bind(T*& Member, const std::string& Name) {
    Member = &Control<T>(Name);
  }
  virtual void OnCreate() {}
  virtual LRESULT WindowProc(UINT Msg, WPARAM W, LPARAM L);
  // The dispatch of WM_COMMAND and WM_NOTIFY to the control they come from.
  virtual void OnCommand(TControl& Control, WORD Code);
  virtual LRESULT OnNotify(TControl& Control, NMHDR& Header);

private:
  struct TFontDeleter {
    void operator()(HFONT F) const { DeleteObject(F); }
  };

  // The window class's procedure: it attaches the form's subclass on WM_NCCREATE, which then takes
  // every message to WindowProc.
  static LRESULT CALLBACK StaticWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
  LRESULT SubclassMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) override;
  void RegisterWindowClass() const;
  void CreateControl(const TControlDesign& Design);
  TControl* ControlById(int Id) const;
  void FocusFirst();

  TFormDesign FDesign;
  TForm* FOwner;
  HWND FHandle = nullptr;
  std::unique_ptr<std::remove_pointer_t<HFONT>, TFontDeleter> FFont;
  std::vector<std::unique_ptr<TControl>> FControls;
  TButton* FDefaultButton = nullptr;
  HWND FLastFocus = nullptr;
  int FNextId = 100;  // clear of IDOK and IDCANCEL, which the dialog manager sends on its own
  bool FModal = false;
  TModalResult FModalResult = mrNone;
};

// Makes a form and its window, so that a derived form's OnCreate runs.
template <class T, class... A>
std::unique_ptr<T> CreateForm(A&&... Args) {
  auto form = std::make_unique<T>(std::forward<A>(Args)...);
  form->CreateHandle();
  return form;
}

}  // namespace forms
