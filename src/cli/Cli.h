#pragma once
// voxlet-cli: batch ripping on the same core as the window.
#include <iosfwd>

namespace cli {

// Runs the tool on the given arguments. Returns the exit status: 0 all ripped, 1 some failed,
// 2 a usage error.
int RunCli(int Argc, const char* const* Argv, std::ostream& Out, std::ostream& Err);

}  // namespace cli
