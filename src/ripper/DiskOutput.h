#pragma once
#include <map>
#include <string>

#include "ripper/Naming.h"
#include "ripper/PieceOutput.h"

namespace ripper {

// Pieces as files in category folders beside the source (omSourceFolder) or under a folder of
// the user's (omThisFolder). Folders are made as needed; no existing file is ever replaced.
class TDiskOutput : public TPieceOutput {
public:
  TDiskOutput(TOutputMode Mode, std::string SourcePath, std::string ThisFolder, std::string Base);
  void Put(TMediaKind Kind, int Number, const TPiece& Where, const TPieceBytes& Piece) override;

private:
  TOutputMode FMode;
  std::string FSourcePath, FThisFolder, FBase;
  // What this output knows of each folder, so that a piece costs one file creation rather than
  // a look-up per number below its own. Files are only ever added, never taken away.
  std::map<std::string, TNumberLedger> FFolders;
};

}  // namespace ripper
