#include "rtl/Text.h"

#include <windows.h>

#include <climits>
#include <vector>

namespace rtl {

int AnsiCompareText(const std::string& A, const std::string& B) {
  if (A.size() > INT_MAX || B.size() > INT_MAX) return A < B ? -1 : A > B ? 1 : 0;
  const int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()),
                               B.data(), static_cast<int>(B.size()));
  return r - CSTR_EQUAL;
}

std::string AnsiLowerCase(const std::string& S) {
  std::string out(S);
  if (!out.empty()) CharLowerBuffA(out.data(), static_cast<DWORD>(out.size()));
  return out;
}

// CompareString compares exactly as its sort keys compare, so the sort key under the same
// flags is the key.
std::string AnsiCaseKey(const std::string& S) {
  if (S.empty() || S.size() > INT_MAX) return S;
  const int n = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, S.data(), static_cast<int>(S.size()),
                             nullptr, 0);
  if (n <= 0) return AnsiLowerCase(S);
  std::string key(static_cast<size_t>(n), '\0');
  LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, S.data(), static_cast<int>(S.size()), key.data(), n);
  return key;
}

}  // namespace rtl
