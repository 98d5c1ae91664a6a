#pragma once
#include <optional>
#include <string>

#include "ripper/MediaKinds.h"

namespace cli {

// "wav,midi,png,bmp,jpg,mp3,amr,gif" in any selection, or audio, images, all, none; nothing when
// a word is unknown.
std::optional<ripper::TMediaKinds> ParseKinds(const std::string& List);
// The short name of a kind, as the option spells it.
const char* KindWord(ripper::TMediaKind Kind);

}  // namespace cli
