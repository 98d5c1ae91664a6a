#pragma once
#include <string>

namespace cli {

// A JSON string literal, in ASCII, for the tool's text: UTF-8, any byte that is not part of a
// valid sequence read as Windows-1252.
std::string JsonString(const std::string& Text);

}  // namespace cli
