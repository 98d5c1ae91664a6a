#pragma once
// The application object: its title, the message loop and the general error report.
#include <windows.h>

#include <exception>
#include <string>

namespace forms {

class TForm;

class TApplication {
public:
  TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Names the task-bar button and heads the error reports.
  const std::string& Title() const { return FTitle; }
  TForm* MainForm() const { return FMainForm; }

  // Shows MainForm and handles messages until it is closed.
  void Run(TForm& MainForm);
  // Handles every message waiting in the queue, then returns.
  void ProcessMessages();
  // One message through the key handlers, the dialog manager (tab order, Enter) and its window.
  void HandleMessage(MSG& Msg);
  // Ends Run.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The general error report for the exception being handled; call it inside a catch block.
  void HandleException() noexcept;
  void ShowException(const std::exception& E) noexcept;
  void ShowException(const std::string& Message) noexcept;

  // True while the loop is dispatching this key message after its handlers ran already.
  bool KeyPreviewed(HWND Wnd, UINT Msg) const;

private:
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  const MSG* FPreviewedKey = nullptr;
};

TApplication& Application();

}  // namespace forms
