#include "ripper/Naming.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

namespace ripper {

std::string CleanNamePart(const std::string& S) {
  const size_t stop = S.find_first_of("/:;<>?\\");
  return stop == std::string::npos ? S : S.substr(0, stop);
}

std::string BaseName(const std::string& Vendor, const std::string& Name, const std::string& Version) {
  return Vendor + " - " + Name + " - " + Version;
}

std::string PieceFolder(TOutputMode Mode, const std::string& SourcePath, const std::string& ThisFolder,
                        const std::string& Base, TMediaKind Kind) {
  const std::string category = Base + "\\" + KindFolder(Kind) + "\\";
  switch (Mode) {
    case TOutputMode::omSourceFolder:
      return rtl::IncludeTrailingBackslash(rtl::ExtractFilePath(rtl::ExpandFileName(SourcePath))) + category;
    case TOutputMode::omThisFolder: return rtl::IncludeTrailingBackslash(ThisFolder) + category;
    case TOutputMode::omZipFile: break;
  }
  return category;
}

std::string PieceFileName(const std::string& Folder, const std::string& Base, int Number, const std::string& Extension) {
  return Folder + Base + rtl::Format(" - File %.2d", Number) + Extension;
}

int TNumberLedger::FirstFree(int From) const {
  int n = std::max(From, FTakenUpTo + 1);
  while (FTaken.count(n)) ++n;
  return n;
}

void TNumberLedger::Take(int Number) {
  FTaken.insert(Number);
  while (FTaken.erase(FTakenUpTo + 1)) ++FTakenUpTo;
}

}  // namespace ripper
