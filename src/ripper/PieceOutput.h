#pragma once
#include "ripper/MediaKinds.h"
#include "ripper/Scanner.h"

namespace ripper {

// Where the run puts its pieces: files in category folders, or entries of a new archive.
class TPieceOutput {
public:
  virtual ~TPieceOutput() = default;
  // Number counts the pieces of this kind in this entry from 1. A piece that could not be read
  // (Piece.Ok false) is still announced, so that its name is used up.
  virtual void Put(TMediaKind Kind, int Number, const TPieceBytes& Piece) = 0;
};

}  // namespace ripper
