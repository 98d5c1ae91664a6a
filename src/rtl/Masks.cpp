#include "rtl/Masks.h"

#include <bitset>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Messages.h"
#include "rtl/Text.h"

namespace rtl {

namespace {

struct TToken {
  enum TKind { Literal, AnyChar, AnyRun, Set } Kind;
  unsigned char Char = 0;
  std::bitset<256> Members{};  // for a set, already complemented when negated
};

[[noreturn]] void InvalidMask(const std::string& Mask, size_t At) {
  throw EMaskException(Format(msg::SInvalidMask, Mask.c_str(), static_cast<int>(At + 1)));
}

// The whole mask is read before anything is matched, so a bad mask fails whatever the name.
std::vector<TToken> Parse(const std::string& Lowered, const std::string& Mask) {
  std::vector<TToken> tokens;
  for (size_t i = 0; i < Lowered.size(); ++i) {
    const auto c = static_cast<unsigned char>(Lowered[i]);
    if (c == '*') {
      if (tokens.empty() || tokens.back().Kind != TToken::AnyRun) tokens.push_back({TToken::AnyRun});
    } else if (c == '?') {
      tokens.push_back({TToken::AnyChar});
    } else if (c == '[') {
      const size_t open = i++;
      TToken set{TToken::Set};
      const bool negate = i < Lowered.size() && Lowered[i] == '!';
      if (negate) ++i;
      bool any = false;
      for (;; ++i) {
        if (i >= Lowered.size()) InvalidMask(Mask, open);
        const auto from = static_cast<unsigned char>(Lowered[i]);
        if (from == ']' && any) break;
        if (i + 1 < Lowered.size() && Lowered[i + 1] == '-') {
          if (i + 2 >= Lowered.size() || Lowered[i + 2] == ']') InvalidMask(Mask, i + 1);
          const auto to = static_cast<unsigned char>(Lowered[i + 2]);
          for (unsigned k = from; k <= to; ++k) set.Members.set(k);
          i += 2;
        } else {
          set.Members.set(from);
        }
        any = true;
      }
      if (negate) set.Members.flip();
      tokens.push_back(set);
    } else {
      tokens.push_back({TToken::Literal, c});
    }
  }
  return tokens;
}

bool MatchOne(const TToken& T, unsigned char C) {
  switch (T.Kind) {
    case TToken::Literal: return T.Char == C;
    case TToken::AnyChar: return true;
    case TToken::Set: return T.Members.test(C);
    case TToken::AnyRun: break;
  }
  return false;
}

}  // namespace

bool MatchesMask(const std::string& Name, const std::string& Mask) {
  if (Mask.empty()) return false;
  const std::vector<TToken> tokens = Parse(AnsiLowerCase(Mask), Mask);
  const std::string name = AnsiLowerCase(Name);
  // Every token but "*" takes exactly one character, so remembering the last "*" is enough.
  size_t t = 0, n = 0, starT = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (t < tokens.size() && tokens[t].Kind == TToken::AnyRun) {
      starT = t++;
      starN = n;
    } else if (t < tokens.size() && MatchOne(tokens[t], static_cast<unsigned char>(name[n]))) {
      ++t;
      ++n;
    } else if (starT != std::string::npos) {
      t = starT + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].Kind == TToken::AnyRun) ++t;
  return t == tokens.size();
}

}  // namespace rtl
