#include "rtl/Paths.h"

#include <vector>

#include "rtl/FileSystem.h"

namespace rtl {

namespace {

size_t LastDelimiter(const std::string& Path) { return Path.find_last_of("\\:"); }

bool IsSeparator(char C) { return C == '\\' || C == '/'; }

}  // namespace

std::string ExtractFilePath(const std::string& Path) {
  const size_t at = LastDelimiter(Path);
  return at == std::string::npos ? std::string() : Path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& Path) {
  const size_t at = LastDelimiter(Path);
  return at == std::string::npos ? Path : Path.substr(at + 1);
}

std::string IncludeTrailingBackslash(const std::string& Path) {
  return !Path.empty() && Path.back() == '\\' ? Path : Path + "\\";
}

std::string ExpandFileName(const std::string& Path) {
  // Split into a root (a drive, a server share, or the current directory's root) and parts.
  std::string root, rest;
  const std::string current = GetCurrentDir();
  if (Path.size() >= 2 && Path[1] == ':') {
    root = Path.substr(0, 2);
    rest = Path.substr(2);
    if (rest.empty() || !IsSeparator(rest[0])) {
      // A drive-relative path: relative to the current directory when it is on that drive.
      if (current.size() >= 2 && (current[0] | 0x20) == (root[0] | 0x20) && current[1] == ':')
        rest = current.substr(2) + "\\" + rest;
      else
        rest = "\\" + rest;
    }
  } else if (Path.size() >= 2 && IsSeparator(Path[0]) && IsSeparator(Path[1])) {
    // \\server\share stays the root.
    size_t end = Path.find_first_of("\\/", 2);
    end = end == std::string::npos ? Path.size() : Path.find_first_of("\\/", end + 1);
    if (end == std::string::npos) end = Path.size();
    root = Path.substr(0, end);
    rest = Path.substr(end);
  } else if (!Path.empty() && IsSeparator(Path[0])) {
    root = current.size() >= 2 && current[1] == ':' ? current.substr(0, 2) : std::string();
    rest = Path;
  } else {
    root = current.size() >= 2 && current[1] == ':' ? current.substr(0, 2) : std::string();
    rest = (root.empty() ? current : current.substr(2)) + "\\" + Path;
  }

  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : rest) {
    if (IsSeparator(c)) flush();
    else part += c;
  }
  flush();
  std::string out = root;
  for (const auto& p : parts) out += "\\" + p;
  // A trailing separator stays: it names a folder.
  if (!rest.empty() && IsSeparator(rest.back()) && !parts.empty()) out += "\\";
  if (parts.empty()) out += "\\";
  return out;
}

std::string Trim(const std::string& S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= 0x20) --e;
  return S.substr(b, e - b);
}

}  // namespace rtl
