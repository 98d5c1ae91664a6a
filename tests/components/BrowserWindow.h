#pragma once
// Finding one's way in the shell's folder browser from the robot's thread.
#include <windows.h>

#include <string>

namespace testing_support {

// The first descendant of Parent of that window class (and text, when given); nullptr if none.
HWND FindDescendant(HWND Parent, const char* ClassName, const char* Text = nullptr);
// The text of the tree's selected item; the robot's thread may read it, the process being one.
std::string SelectedText(HWND Tree);
// Picks Folder in the browser Dialog and presses OK; the first selection of a run can be lost
// while the tree is still filling, so it asks until the tree shows it.
class TRobot;
void ChooseInBrowser(TRobot& Robot, HWND Dialog, const std::string& Folder);

}  // namespace testing_support
