#pragma once
// SHA-256, for telling pieces and archives apart by their bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rtl {

// The processor's SHA instructions where it has them, else the portable code; or the portable
// code always, to check one against the other.
enum class TSha256Engine { seFastest, sePortable };

class TSha256 {
public:
  explicit TSha256(TSha256Engine Engine = TSha256Engine::seFastest);
  void Update(const void* Data, std::size_t Size);
  // The digest of everything given, as 64 lower-case hex digits. Ends the hash: Update no more.
  std::string HexDigest();

private:
  void Blocks(const std::uint8_t* Data, std::size_t Count);
  void Block(const std::uint8_t* Data);
  std::array<std::uint32_t, 8> FState;
  std::array<std::uint8_t, 64> FBuffer{};
  std::size_t FFill = 0;
  std::uint64_t FLength = 0;  // bytes given
  bool FInstructions;
};

std::string Sha256Hex(const void* Data, std::size_t Size);
// The digest of a file's bytes; throws the stream's errors when it cannot be read.
std::string Sha256OfFile(const std::string& Path);
// The digest of the regular file at Path when it holds Size bytes; nothing when it does not, when
// it cannot be read, or when something else stands there (a link, folder, FIFO or device, which
// is neither followed nor opened).
std::optional<std::string> Sha256OfRegularFile(const std::string& Path, std::int64_t Size);

}  // namespace rtl
