#include "cli/Json.h"

#include <cstdint>
#include <cstdio>

#include "cli/Unicode.h"
#include "rtl/Unicode.h"

namespace cli {

std::string JsonString(const std::string& Text) {
  std::string out = "\"";
  const auto escape = [&out](std::uint32_t Code) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "\\u%04x", Code);
    out += buf;
  };
  for (char32_t c : CodePoints(Text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      escape(c);
    } else {
      escape(0xD800 + ((c - 0x10000) >> 10));
      escape(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out + "\"";
}

namespace {

std::string JsonHex(const std::string& Bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string s = "\"";
  for (unsigned char c : Bytes) {
    s += Hex[c >> 4];
    s += Hex[c & 15];
  }
  return s + "\"";
}

// "Key":Text, and "Key_hex" with Raw's bytes where Raw is not UTF-8.
std::string WithBytes(const std::string& Key, const std::string& Text, const std::string& Raw) {
  const std::string s = JsonString(Key) + ":" + JsonString(Text);
  return rtl::IsUtf8(Raw) ? s : s + "," + JsonString(Key + "_hex") + ":" + JsonHex(Raw);
}

}  // namespace

std::string JsonName(const std::string& Key, const std::string& Name) { return WithBytes(Key, EntryText(Name), Name); }

std::string JsonPath(const std::string& Key, const std::string& Path) { return WithBytes(Key, PathText(Path), Path); }

std::string JsonPaths(const std::string& Key, const std::vector<std::string>& Paths) {
  std::string texts, bytes;
  bool utf8 = true;
  for (size_t i = 0; i < Paths.size(); ++i) {
    texts += (i ? "," : "") + JsonString(PathText(Paths[i]));
    bytes += (i ? "," : "") + JsonHex(Paths[i]);
    utf8 = utf8 && rtl::IsUtf8(Paths[i]);
  }
  const std::string s = JsonString(Key) + ":[" + texts + "]";
  return utf8 ? s : s + "," + JsonString(Key + "_hex") + ":[" + bytes + "]";
}

}  // namespace cli
