#pragma once
#include <string>

namespace cli {

// A JSON string literal for ANSI (Windows-1252) text.
std::string JsonString(const std::string& Ansi);

}  // namespace cli
