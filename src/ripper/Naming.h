#pragma once
// How the output is named: cleaned naming strings, the base name, folders per output mode, piece
// file names and the search for a free one.
#include <functional>
#include <string>

#include "ripper/MediaKinds.h"

namespace ripper {

enum class TOutputMode { omSourceFolder = 0, omThisFolder = 1, omZipFile = 2 };

inline constexpr int MaxPieceNumber = 1000;

// Cut at the first character that may not stand in a file name part: / : ; < > ? \.
std::string CleanNamePart(const std::string& S);
// Vendor, name and version joined by " - ".
std::string BaseName(const std::string& Vendor, const std::string& Name, const std::string& Version);

// The folder that a piece of Kind goes into, ending in a backslash. SourcePath is used in
// omSourceFolder, ThisFolder in omThisFolder; in omZipFile the path is inside the new archive.
std::string PieceFolder(TOutputMode Mode, const std::string& SourcePath, const std::string& ThisFolder,
                        const std::string& Base, TMediaKind Kind);
std::string PieceFileName(const std::string& Folder, const std::string& Base, int Number, const std::string& Extension);

struct TFreeName {
  std::string Name;
  int Number;
};

// The first name from Number upwards that IsTaken does not claim. Names of earlier pieces and
// earlier runs are never handed out again, however high the count has to go.
TFreeName FindFreeName(const std::string& Folder, const std::string& Base, int Number, const std::string& Extension,
                       const std::function<bool(const std::string&)>& IsTaken);

}  // namespace ripper
