#include "cli/Counted.h"

namespace cli {

std::string Counted(std::int64_t N, const char* One, const char* Many) {
  return std::to_string(N) + " " + (N == 1 ? One : Many);
}

}  // namespace cli
