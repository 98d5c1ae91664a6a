#include "cli/Unicode.h"

#include <algorithm>

#include "rtl/Unicode.h"

namespace cli {

namespace {

// UTF-8 text with its C0 and C1 control characters, and DEL, escaped.
std::string Escaped(const std::string& Text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    auto b = static_cast<unsigned char>(Text[i]);
    // U+0080-U+009F are C2 80-9F in UTF-8; a terminal may take them as CSI and the like.
    const bool c1 = b == 0xC2 && i + 1 < Text.size() && (static_cast<unsigned char>(Text[i + 1]) & 0xE0) == 0x80;
    if (!c1 && b >= 0x20 && b != 0x7F) {
      out += Text[i];
      continue;
    }
    if (c1) b = static_cast<unsigned char>(Text[++i]);
    switch (b) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += std::string("\\x") + Hex[b >> 4] + Hex[b & 15];
    }
  }
  return out;
}

}  // namespace

std::u32string CodePoints(const std::string& Text) { return rtl::CodePoints(Text); }

std::string MessageText(const std::string& Text) { return rtl::Utf8Text(Text); }

std::string ShownText(const std::string& Text) { return Escaped(MessageText(Text)); }

std::string ShownLines(const std::string& Text) {
  std::string out;
  for (size_t start = 0, end; start < Text.size(); start = end + 1) {
    end = std::min(Text.find('\n', start), Text.size());
    out += ShownText(Text.substr(start, end - start));
    if (end < Text.size()) out += '\n';
  }
  return out;
}

std::string NameText(const std::string& Name) {
  return rtl::IsUtf8(Name) ? Name : rtl::Utf8FromWindows1252(Name);
}

std::string ShownName(const std::string& Name) { return Escaped(NameText(Name)); }

}  // namespace cli
