#pragma once
// The writing operations as bytes: an operation code, then its arguments, each a byte (or two
// for a size). A reader past the end of the input reads zeros, so every input is a sequence.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

enum TWriteOp : std::uint8_t {
  opAdd,          // name, skip, length, bytes: an add from a stream positioned at skip
  opAddLarge,     // name, pattern, size (2 bytes, in units of 2): made-up bytes, to pass 64 KB
  opRemove,       // index + 1 (0 asks for -1)
  opSaveMethod,   // 0 FastSave, 1 RebuildAll
  opCompression,  // a TZipCompressionType
  opComment,      // line count, then each line: length, bytes
  opLongComment,  // 255: a comment of 65535 bytes; anything else one byte too long
  opRebuild,      // a rebuild into a separate image, which then replaces the archive's content
  opReopen,       // 0 closes the component, 1 opens it again on the archive
  WriteOpCount
};

class TOpReader {
public:
  TOpReader(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  bool AtEnd() const noexcept { return FAt >= FSize; }
  std::uint8_t Byte() noexcept { return FAt < FSize ? FData[FAt++] : 0; }
  std::string Bytes(std::size_t Count) {
    const std::size_t n = std::min(Count, FSize - std::min(FAt, FSize));
    std::string s(reinterpret_cast<const char*>(FData) + FAt, n);
    FAt += n;
    return s;
  }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FAt = 0;
};

// Builds inputs for the seed corpus.
class TOpWriter {
public:
  TOpWriter& Op(TWriteOp Op, std::vector<std::uint8_t> Args = {}) {
    FBytes.push_back(Op);
    FBytes.insert(FBytes.end(), Args.begin(), Args.end());
    return *this;
  }
  TOpWriter& Add(std::uint8_t Name, const std::string& Data, std::uint8_t Skip = 0) {
    Op(opAdd, {Name, Skip, static_cast<std::uint8_t>(Data.size())});
    FBytes.insert(FBytes.end(), Data.begin(), Data.end());
    return *this;
  }
  TOpWriter& Comment(const std::vector<std::string>& Lines) {
    Op(opComment, {static_cast<std::uint8_t>(Lines.size())});
    for (const std::string& l : Lines) {
      FBytes.push_back(static_cast<std::uint8_t>(l.size()));
      FBytes.insert(FBytes.end(), l.begin(), l.end());
    }
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const noexcept { return FBytes; }

private:
  std::vector<std::uint8_t> FBytes;
};

}  // namespace fuzz
