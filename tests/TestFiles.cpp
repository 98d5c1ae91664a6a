#include "TestFiles.h"

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "TestStreams.h"

namespace testing_support {

TTempFolder::TTempFolder() {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path() /
              ("voxlet-test-" + std::to_string(pid) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(base);
  FPath = WindowsPath(base.string());
}

TTempFolder::~TTempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(NativePath(FPath), ec);
}

void MakeReadOnly(const std::string& Path) {
#ifdef _WIN32
  SetFileAttributesA(Path.c_str(), FILE_ATTRIBUTE_READONLY);
#else
  chmod(NativePath(Path).c_str(), 0444);
#endif
}

void MakeWritable(const std::string& Path) {
#ifdef _WIN32
  SetFileAttributesA(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  chmod(NativePath(Path).c_str(), 0644);
#endif
}

std::map<std::string, std::string> Tree(const std::string& Root) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(Root)) return files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(Root))
    if (item.is_regular_file())
      files[std::filesystem::relative(item.path(), Root).generic_string()] = ReadFileBytes(WindowsPath(item.path().string()));
  return files;
}

}  // namespace testing_support
