#pragma once
// Another file made of each piece while its bytes are in memory, such as a copy of a sound that
// any player takes. The output puts it in a category folder of its own, under the piece's name
// with the copy's extension added.
#include <cstdint>
#include <vector>

namespace ripper {

struct TPieceRecord;

class TPieceCopier {
public:
  virtual ~TPieceCopier() = default;
  // The copy of the piece just written (Data, Length: its bytes as written), or nothing. Present:
  // an earlier run's copy is there already and stands for it, so none is wanted.
  virtual std::vector<std::uint8_t> Copy(const TPieceRecord& Piece, const std::uint8_t* Data, std::int32_t Length,
                                         bool Present) = 0;
  virtual const char* Folder() const = 0;
  virtual const char* Extension() const = 0;  // with its dot
};

}  // namespace ripper
