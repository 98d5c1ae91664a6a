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

// Text with each part between separators (of the length SeparatorAt gives, 0 where none starts)
// read as NameText reads a name.
template <class TSeparatorAt>
std::string PartByPart(const std::string& Text, TSeparatorAt SeparatorAt) {
  if (rtl::IsUtf8(Text)) return Text;
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i < Text.size();) {
    const size_t n = SeparatorAt(Text, i);
    if (!n) {
      ++i;
      continue;
    }
    out += NameText(Text.substr(start, i - start)) + Text.substr(i, n);
    start = i += n;
  }
  return out + NameText(Text.substr(start));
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

std::string EntryText(const std::string& Entry) {
  return PartByPart(Entry, [](const std::string& Text, size_t I) -> size_t {
    return Text.compare(I, 2, "!/") == 0 ? 2 : 0;
  });
}

std::string PathText(const std::string& Path) {
  return PartByPart(Path, [](const std::string& Text, size_t I) -> size_t {
    return Text[I] == '/' || Text[I] == '\\' ? 1 : 0;
  });
}

std::string ShownName(const std::string& Entry) { return Escaped(EntryText(Entry)); }

std::string ShownPath(const std::string& Path) { return Escaped(PathText(Path)); }

}  // namespace cli
