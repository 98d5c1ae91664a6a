#include "rtl/Console.h"

#include <unistd.h>

#include "rtl/posix/Native.h"

namespace rtl {

bool ErrorOutputIsTerminal() { return isatty(2) != 0; }

std::string SystemPath(const std::string& Path) { return posix::NativePath(Path); }

}  // namespace rtl
