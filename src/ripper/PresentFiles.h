#pragma once
// The files that already stand in a folder, so that a re-run of a rip completes it instead of
// writing the same pieces again under new numbers.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "ripper/Naming.h"
#include "ripper/Scanner.h"

namespace ripper {

// The files of one folder as they stood when it was listed. Each stands for one piece at most,
// so that a game that packs the same bytes twice keeps both of its files.
class TPresentFiles {
public:
  // Folder ends in a backslash; a missing folder holds nothing.
  explicit TPresentFiles(const std::string& Folder);
  // A file not claimed yet that holds exactly these bytes, claimed now; empty when there is none.
  std::string Claim(const std::uint8_t* Data, std::int32_t Length);
  // The same for the file of a piece found in an entry, with what a rebuilt piece gains.
  std::string Claim(const TPiece& Where, const TPieceBytes& Piece);
  // A file of that path stood in the folder when it was listed.
  bool Listed(const std::string& Path) const { return FPaths.count(Path) != 0; }

private:
  struct TFile {
    std::string Path;
    std::optional<std::uint32_t> Crc;  // once read
    bool Claimed = false;
  };
  std::multimap<std::int64_t, TFile> FBySize;  // in name order within one size
  std::set<std::string> FPaths;
};

// What an output knows of one folder: the numbers taken, and the files that stood there before its
// first piece when present ones are not written again.
struct TFolderState {
  TNumberLedger Numbers;
  std::optional<TPresentFiles> Present;
};

}  // namespace ripper
