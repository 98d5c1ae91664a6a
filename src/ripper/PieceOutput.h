#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ripper/MediaKinds.h"
#include "ripper/Scanner.h"

namespace ripper {

// Where the run puts its pieces: files in category folders, or entries of a new archive.
class TPieceOutput {
public:
  virtual ~TPieceOutput() = default;
  // Number counts the pieces of this kind in this entry from 1. A piece that could not be read
  // (Piece.Ok false) is still announced, so that its name is used up.
  virtual void Put(TMediaKind Kind, int Number, const TPiece& Where, const TPieceBytes& Piece) = 0;
  // A file made of the last piece put, into Folder (a category folder of the game's) under the
  // piece's name with Extension added; never over an existing one. Returns where it goes: a
  // file, or an entry of the new archive; empty when it is not written (as by an output that
  // writes nothing). A piece named later takes its copy along to its name.
  virtual std::string PutCopy(const std::string&, const std::string&, const std::vector<std::uint8_t>&) { return {}; }
  // The copy in Folder of the last piece, found present, when an earlier run made it.
  virtual std::string PresentCopy(const std::string&, const std::string&) const { return {}; }
  // Called before the pieces of each entry, with its name ("other!/a.bin" for a member of an
  // archive inside an entry, "pack.bin@120" for a stream inside one).
  virtual void BeginEntry(const std::string&) {}
  // How many more pieces of the kind the output takes; a new archive holds only so many entries.
  virtual std::size_t Room(TMediaKind) const { return SIZE_MAX; }
  // Pieces found by their structure are written as they are; cut pieces as their kind wants them.
  void SetScanMode(TScanMode Scan) noexcept { FScan = Scan; }
  // The files or archive entries written so far, in order.
  const std::vector<std::string>& Written() const noexcept { return FWritten; }
  // The files that already held a piece's bytes and stand for it, written by no Put, in order.
  const std::vector<std::string>& Present() const noexcept { return FPresent; }
  // The bytes that the last Put wrote, or found present, when it added to Written or Present.
  std::int32_t LastLength() const noexcept { return FLastLength; }

protected:
  std::vector<std::string> FWritten, FPresent;
  std::int32_t FLastLength = 0;
  TScanMode FScan = TScanMode::smSignature;
};

}  // namespace ripper
