#pragma once
// Every text the platform layer raises, in one place. They are those of the French edition of the
// platform the program grew up on, in Windows-1252.

namespace rtl::msg {

inline constexpr const char* SReadError = "Erreur de lecture du flux";
inline constexpr const char* SWriteError = "Erreur d'\xE9" "criture du flux";
inline constexpr const char* SFOpenError = "Impossible d'ouvrir le fichier %s";
inline constexpr const char* SFCreateError = "Impossible de cr\xE9" "er le fichier %s";
inline constexpr const char* SListIndexError = "Index de liste hors limites (%d)";
inline constexpr const char* SOutOfMemory = "M\xE9moire insuffisante";
inline constexpr const char* SDateEncodeError = "Argument de codage de date incorrect";
inline constexpr const char* STimeEncodeError = "Argument de codage d'heure incorrect";
inline constexpr const char* SInvalidMask = "'%s' est un masque incorrect \xE0 %d";

}  // namespace rtl::msg
