#pragma once
// The two text rules of the application object, kept free of any window so that they run natively.
#include <string>

namespace forms {

// The application's title: the executable's file name (any folder before it dropped) up to its first
// full stop, with every letter after the first in lower case: "C:\\Bin\\VOXLET.EXE" gives "Voxlet".
std::string ApplicationTitle(const std::string& ExePath);

// The text of the general error report: the message with a full stop added, unless it is empty or
// already ends in a character that sorts at or before the full stop (" ", "!", ")", "." ...).
std::string ErrorReportText(const std::string& Message);

}  // namespace forms
