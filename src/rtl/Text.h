#pragma once
#include <string>

namespace rtl {

// Comparison and lower-casing of ANSI text under the user's locale, ignoring letter case.
// The result of AnsiCompareText is <0, 0 or >0.
int AnsiCompareText(const std::string& A, const std::string& B);
inline bool AnsiSameText(const std::string& A, const std::string& B) { return AnsiCompareText(A, B) == 0; }
std::string AnsiLowerCase(const std::string& S);
// A key for lookups: AnsiSameText(A, B) exactly when the keys of A and B are equal.
std::string AnsiCaseKey(const std::string& S);

}  // namespace rtl
