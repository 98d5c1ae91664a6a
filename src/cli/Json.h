#pragma once
#include <string>
#include <vector>

namespace cli {

// A JSON string literal, in ASCII, for the tool's text: UTF-8, any byte that is not part of a
// valid sequence read as Windows-1252.
std::string JsonString(const std::string& Text);
// "Key":... for an entry's name, as EntryText gives it; and where the name is not UTF-8, also
// "Key_hex":... with its bytes in hexadecimal, so that it can still be found in its archive.
std::string JsonName(const std::string& Key, const std::string& Name);
// The same for a path in the system's form, as PathText gives it: the bytes find the file.
std::string JsonPath(const std::string& Key, const std::string& Path);
// "Key":[...] for paths in the system's form; where one is not UTF-8, also "Key_hex":[...] with
// the bytes of each, in the same order.
std::string JsonPaths(const std::string& Key, const std::vector<std::string>& Paths);

}  // namespace cli
