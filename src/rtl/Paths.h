#pragma once
// Windows path text: drive, folders and file name separated by backslashes.
#include <string>

namespace rtl {

// Everything up to and including the last "\" or ":" (empty when there is none).
std::string ExtractFilePath(const std::string& Path);
// Everything after the last "\" or ":".
std::string ExtractFileName(const std::string& Path);
std::string IncludeTrailingBackslash(const std::string& Path);
// The path made absolute against the current directory, with "." and ".." parts resolved.
std::string ExpandFileName(const std::string& Path);
// Removes characters with codes up to 0x20 from both ends.
std::string Trim(const std::string& S);

}  // namespace rtl
