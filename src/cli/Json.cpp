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

std::string JsonName(const std::string& Key, const std::string& Name) {
  std::string s = JsonString(Key) + ":" + JsonString(NameText(Name));
  if (rtl::IsUtf8(Name)) return s;
  static constexpr char Hex[] = "0123456789abcdef";
  s += "," + JsonString(Key + "_hex") + ":\"";
  for (unsigned char c : Name) {
    s += Hex[c >> 4];
    s += Hex[c & 15];
  }
  return s + "\"";
}

}  // namespace cli
