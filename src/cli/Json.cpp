#include "cli/Json.h"

#include <cstdio>

namespace cli {

namespace {

// The code points of Windows-1252's 0x80-0x9F; the rest of the upper half is Latin-1.
constexpr unsigned short High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

}  // namespace

std::string JsonString(const std::string& Ansi) {
  std::string out = "\"";
  for (unsigned char c : Ansi) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      const unsigned code = c >= 0x80 && c < 0xA0 ? High[c - 0x80] : c;
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", code);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace cli
