#pragma once
#include <string>

namespace cli {

// A JSON string literal, in ASCII, for the tool's text: UTF-8, any byte that is not part of a
// valid sequence read as Windows-1252.
std::string JsonString(const std::string& Text);
// "Key":... for an archive's name, as NameText gives it; and where the name is not UTF-8, also
// "Key_hex":... with its bytes in hexadecimal, so that it can still be found in its archive.
std::string JsonName(const std::string& Key, const std::string& Name);

}  // namespace cli
