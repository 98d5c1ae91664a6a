#include "ripper/PresentFiles.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "rtl/FileSearch.h"
#include "rtl/Streams.h"
#include "zip/Crc32.h"

namespace ripper {

namespace {

// The file's bytes; nothing when it cannot be read as it was listed.
std::optional<std::string> ReadWhole(const std::string& Path, std::int64_t Size) {
  try {
    rtl::TFileStream file(Path, rtl::fmOpenRead | rtl::fmShareDenyNone);
    std::string bytes(static_cast<size_t>(Size), '\0');
    if (file.Size() != Size) return std::nullopt;
    file.ReadBuffer(bytes.data(), static_cast<std::int32_t>(Size));
    return bytes;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

TPresentFiles::TPresentFiles(const std::string& Folder) {
  std::vector<std::pair<std::string, std::int64_t>> files;
  rtl::TFileSearch search;
  for (bool found = search.FindFirst(Folder + "*.*", 0); found; found = search.FindNext())
    files.emplace_back(search.Current().Name, search.Current().Size);
  std::sort(files.begin(), files.end());
  for (auto& [name, size] : files) {
    FPaths.insert(Folder + name);
    FBySize.emplace(size, TFile{Folder + name, std::nullopt, false});
  }
}

std::string TPresentFiles::Claim(const std::uint8_t* Data, std::int32_t Length) {
  if (Length <= 0) return {};  // an empty name stands for no piece's bytes
  const auto [first, last] = FBySize.equal_range(Length);
  std::optional<std::uint32_t> crc;
  for (auto it = first; it != last; ++it) {
    TFile& file = it->second;
    if (file.Claimed) continue;
    // A file is read in full once; after that its CRC-32 rules it out without reading it again.
    if (!crc) crc = zip::CalculateCrc32(Data, static_cast<size_t>(Length));
    if (file.Crc && *file.Crc != *crc) continue;
    const auto bytes = ReadWhole(file.Path, Length);
    if (!bytes) continue;
    file.Crc = zip::CalculateCrc32(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (*file.Crc != *crc || std::memcmp(bytes->data(), Data, static_cast<size_t>(Length)) != 0) continue;
    file.Claimed = true;
    return file.Path;
  }
  return {};
}

std::string TPresentFiles::Claim(const TPiece& Where, const TPieceBytes& Piece) {
  if (!Where.Rebuilt()) return Claim(Piece.Data, Piece.Length);
  std::vector<std::uint8_t> file(Where.Before.begin(), Where.Before.end());
  file.insert(file.end(), Piece.Data, Piece.Data + Piece.Length);
  file.insert(file.end(), Where.After.begin(), Where.After.end());
  return Claim(file.data(), static_cast<std::int32_t>(file.size()));
}

}  // namespace ripper
