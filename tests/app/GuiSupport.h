#pragma once
// What the GUI tests of the program share: the one main window they all drive, controls found by
// name (also from the robot's thread), and small game archives written to disk.
#include <windows.h>

#include <string>
#include <vector>

#include "app/Main.h"

namespace testing_support {

// Created and shown on first use and kept for the whole run: hiding and destroying top-level
// windows is slow under a bare X server. Each test sets what it relies on.
app::TFrmMain& SharedMain();

// A control of ours under Top (at any depth) by its name; nullptr when there is none.
HWND FindNamed(HWND Top, const std::string& Name);
// The file-name field of the system's open and save dialogs.
HWND FileNameField(HWND Dialog);
// The visible push buttons of a dialog or message box, by id.
std::vector<int> VisibleButtons(HWND Box);
void SetWindowTextOf(HWND Wnd, const std::string& Text);

// A game archive with a manifest of Vendor, Name and Version (none when all are empty) and media:
// two MIDI tunes in one entry, one PNG, one AMR.
std::string GameJar(const std::string& Vendor, const std::string& Name, const std::string& Version);
void WriteFile(const std::string& Path, const std::string& Data);
std::string ReadFile(const std::string& Path);
bool FileExists(const std::string& Path);

}  // namespace testing_support
