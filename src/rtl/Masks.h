#pragma once
// File masks as the user types them: "*" any run of characters, "?" one character, "[a-z]" a set
// with ranges, "[!...]" its complement. Case is ignored.
#include <string>

namespace rtl {

// True when Name matches Mask as a whole. An empty mask matches nothing. A mask that cannot be
// read (an unclosed or empty set, a range without its end) raises EMaskException.
bool MatchesMask(const std::string& Name, const std::string& Mask);

}  // namespace rtl
