#include "cli/Html.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace cli {

namespace {

// The code points of Windows-1252's 0x80-0x9F; the rest of the upper half is Latin-1.
constexpr std::uint16_t High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

std::vector<std::uint32_t> Ansi(const std::string& S) {
  std::vector<std::uint32_t> out;
  for (unsigned char c : S) out.push_back(c >= 0x80 && c < 0xA0 ? High[c - 0x80] : c);
  return out;
}

#ifndef _WIN32
// Strict UTF-8 (no overlong forms, no surrogates); false at the first byte that breaks it.
bool Utf8(const std::string& S, std::vector<std::uint32_t>& Out) {
  for (size_t i = 0; i < S.size();) {
    const auto c = static_cast<unsigned char>(S[i]);
    const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || S.size() - i <= static_cast<size_t>(more)) return false;
    std::uint32_t code = more ? c & (0x3F >> more) : c;
    for (int k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(S[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      code = code << 6 | (b & 0x3F);
    }
    static constexpr std::uint32_t Least[4] = {0, 0x80, 0x800, 0x10000};
    if (code < Least[more] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
    Out.push_back(code);
    i += 1 + more;
  }
  return true;
}
#endif

std::vector<std::uint32_t> CodePoints(const std::string& S) {
#ifndef _WIN32
  std::vector<std::uint32_t> utf8;
  if (Utf8(S, utf8)) return utf8;
#endif
  return Ansi(S);
}

void Percent(std::string& Out, unsigned char C) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  Out += '%';
  Out += Hex[C >> 4];
  Out += Hex[C & 15];
}

void EncodeSegment(std::string& Out, const std::string& Segment) {
#ifdef _WIN32
  std::string bytes;  // the ANSI name in UTF-8, as Windows browsers read file links
  for (std::uint32_t c : Ansi(Segment)) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | c >> 6);
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xE0 | c >> 12);
      bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
#else
  const std::string& bytes = Segment;
#endif
  for (unsigned char c : bytes) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain)
      Out += static_cast<char>(c);
    else
      Percent(Out, c);
  }
}

}  // namespace

std::string HtmlText(const std::string& Name) {
  std::string out;
  for (std::uint32_t c : CodePoints(Name)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          // Control characters have no place in a page: they show as the replacement character.
          const std::uint32_t shown = c < 0x20 || (c >= 0x7F && c < 0xA0) ? 0xFFFD : c;
          char buf[16];
          std::snprintf(buf, sizeof buf, "&#x%X;", static_cast<unsigned>(shown));
          out += buf;
        }
    }
  }
  return out;
}

std::string HtmlLink(const std::string& Path) {
  std::string out;
  size_t start = 0;
  for (size_t stop; (stop = Path.find('\\', start)) != std::string::npos; start = stop + 1) {
    EncodeSegment(out, Path.substr(start, stop - start));
    out += '/';
  }
  EncodeSegment(out, Path.substr(start));
  return out;
}

}  // namespace cli
