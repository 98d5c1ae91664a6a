// Without a Windows locale the ANSI code page is taken to be Windows-1252: letters of the Latin-1
// range fold as that code page folds them, and the folded bytes compare in code order.
#include "rtl/Text.h"

#include <array>
#include <cstdint>

namespace rtl {

namespace {

constexpr std::array<uint8_t, 256> MakeLowerTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<uint8_t>(c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) t[c] = static_cast<uint8_t>(c + 32);
  t[0x8A] = 0x9A;  // S caron
  t[0x8C] = 0x9C;  // OE
  t[0x8E] = 0x9E;  // Z caron
  t[0x9F] = 0xFF;  // Y diaeresis
  return t;
}

constexpr std::array<uint8_t, 256> Lower = MakeLowerTable();

}  // namespace

int AnsiCompareText(const std::string& A, const std::string& B) {
  const size_t n = A.size() < B.size() ? A.size() : B.size();
  for (size_t i = 0; i < n; ++i) {
    const int a = Lower[static_cast<uint8_t>(A[i])];
    const int b = Lower[static_cast<uint8_t>(B[i])];
    if (a != b) return a - b;
  }
  return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

std::string AnsiLowerCase(const std::string& S) {
  std::string out(S);
  for (char& c : out) c = static_cast<char>(Lower[static_cast<uint8_t>(c)]);
  return out;
}

// Comparison is of the folded bytes, so the folded text is the key.
std::string AnsiCaseKey(const std::string& S) { return AnsiLowerCase(S); }

}  // namespace rtl
