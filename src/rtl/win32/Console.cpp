#include "rtl/Console.h"

#include <io.h>

namespace rtl {

bool ErrorOutputIsTerminal() { return _isatty(2) != 0; }

// The core's paths are already Windows paths.
std::string SystemPath(const std::string& Path) { return Path; }

}  // namespace rtl
