#include "cli/Inputs.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "cli/Unicode.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"
#include "rtl/Streams.h"
#include "rtl/Text.h"

namespace cli {

namespace fs = std::filesystem;

TInputs CollectArchives(const std::vector<std::string>& Inputs) {
  // The tool's text is UTF-8 on every system; the library would read a plain string on Windows
  // in another code page.
  const auto pathOf = [](const std::string& S) { return fs::path(std::u8string(S.begin(), S.end())); };
  const auto textOf = [](const fs::path& P) {
    const std::u8string u = P.u8string();
    return std::string(u.begin(), u.end());
  };
  TInputs inputs;
  for (const std::string& input : Inputs) {
    std::error_code ec;
    const fs::path folder = pathOf(input);
    if (!fs::is_directory(folder, ec)) {
      inputs.Add({}, {input});
      continue;
    }
    std::vector<std::string> found;
    // The finds' paths start with the folder's, then a separator unless it ends with one.
    std::string prefix = textOf(folder);
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec) || !rtl::AnsiSameText(textOf(it->path().extension()), ".jar")) continue;
      const std::string path = textOf(it->path());
      if (found.empty() && folder.has_filename() && path.size() > prefix.size()) prefix += path[prefix.size()];
      found.push_back(path.substr(prefix.size()));
    }
    std::sort(found.begin(), found.end());
    if (found.empty()) inputs.EmptyFolders.push_back(input);
    inputs.Add(prefix, std::move(found));
  }
  return inputs;
}

void TInputs::Add(const std::string& Prefix, std::vector<std::string> Names) {
  if (Names.empty()) return;
  if (!FParts.empty() && FParts.back().Prefix == Prefix) {
    auto& names = FParts.back().Names;
    names.insert(names.end(), std::make_move_iterator(Names.begin()), std::make_move_iterator(Names.end()));
  } else {
    FParts.push_back({FCount, Prefix, std::move(Names)});
  }
  FCount = FParts.back().First + FParts.back().Names.size();
}

std::string TInputs::Archive(std::size_t I) const {
  // Found by halves: an input folder for each archive (games/*/) is common.
  const auto after = std::upper_bound(FParts.begin(), FParts.end(), I,
                                      [](std::size_t At, const TPart& Part) { return At < Part.First; });
  const TPart& part = *std::prev(after);
  return part.Prefix + part.Names[I - part.First];
}

std::string RefusedInput(const std::string& Path) {
  const char* what = nullptr;
  switch (rtl::FileKind(Path)) {
    case rtl::TFileKind::fkFifo: what = "a FIFO"; break;
    case rtl::TFileKind::fkCharDevice: what = "a character device"; break;
    case rtl::TFileKind::fkBlockDevice: what = "a block device"; break;
    case rtl::TFileKind::fkSocket: what = "a socket"; break;
    case rtl::TFileKind::fkOther: what = "a special file"; break;
    default: return {};
  }
  return "'" + PathText(rtl::ExtractFileName(Path)) + "' is " + what + ", not a regular file";
}

std::string NotZipText(const std::string& Path) {
  static constexpr struct {
    std::size_t Offset;
    const char* Magic;
    std::size_t Length;
    const char* What;
  } Kinds[] = {{0, "Rar!\x1A\x07", 6, "a RAR"}, {0, "7z\xBC\xAF\x27\x1C", 6, "a 7z"},
               {0, "\x1F\x8B", 2, "a gzip"}, {257, "ustar", 5, "a tar"}};
  std::string head(262, '\0');
  try {
    rtl::TFileStream file(Path, rtl::fmOpenRead | rtl::fmShareDenyNone);
    head.resize(static_cast<size_t>(file.Read(head.data(), static_cast<std::int32_t>(head.size()))));
  } catch (const std::exception&) {
    head.clear();
  }
  for (const auto& k : Kinds)
    if (head.size() >= k.Offset + k.Length && head.compare(k.Offset, k.Length, k.Magic, k.Length) == 0)
      return "'" + PathText(rtl::ExtractFileName(Path)) + "' is " + k.What + " archive, not a ZIP archive";
  return "not a ZIP archive";
}

}  // namespace cli
