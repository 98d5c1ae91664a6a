#include "rtl/Exceptions.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "rtl/Messages.h"

namespace rtl {

EOutOfMemory::EOutOfMemory() : Exception(msg::SOutOfMemory) {}

std::string Format(const char* Template, ...) {
  va_list args;
  va_start(args, Template);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, Template, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, Template, again);
  }
  va_end(again);
  return out;
}

void OutOfMemoryError() { throw EOutOfMemory(); }

}  // namespace rtl
