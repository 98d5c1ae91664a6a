#include "cli/Kinds.h"

#include <sstream>

namespace cli {

namespace {

constexpr const char* Words[ripper::MediaKindCount] = {"wav", "midi", "png", "bmp", "jpg", "mp3", "amr", "gif"};

}  // namespace

const char* KindWord(ripper::TMediaKind Kind) { return Words[Kind]; }

std::optional<ripper::TMediaKinds> ParseKinds(const std::string& List) {
  ripper::TMediaKinds set;
  std::stringstream in(List);
  for (std::string word; std::getline(in, word, ',');) {
    if (word == "none") continue;
    if (word == "all") {
      set = ripper::TMediaKinds(0xFF);
      continue;
    }
    if (word == "audio" || word == "images") {
      set = ripper::TMediaKinds(static_cast<std::uint8_t>(
          set.Bits() | (word == "audio" ? ripper::AudioKinds() : ripper::ImageKinds()).Bits()));
      continue;
    }
    bool known = false;
    for (ripper::TMediaKind k : ripper::AllMediaKinds)
      if (word == Words[k]) {
        set.Include(k);
        known = true;
      }
    if (!known) return std::nullopt;
  }
  return set;
}

}  // namespace cli
