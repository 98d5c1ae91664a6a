#pragma once
// What a command-line front end asks of the system about its own output and its paths.
#include <string>

namespace rtl {

// Standard error goes to a terminal (so that a progress line may be drawn on it).
bool ErrorOutputIsTerminal();
// A path in the core's form (backslashes) as the system writes it.
std::string SystemPath(const std::string& Path);

}  // namespace rtl
