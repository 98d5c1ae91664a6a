#pragma once
#include <cstdint>
#include <string>

namespace cli {

// A count and its noun, in the number that fits: "1 piece", "2 pieces", "0 pieces".
std::string Counted(std::int64_t N, const char* One, const char* Many);

}  // namespace cli
