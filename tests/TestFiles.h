#pragma once
#include <map>
#include <string>

namespace testing_support {

// A fresh, empty folder for one test, removed with everything in it when the object goes.
// Path() is a Windows-style path ending without a backslash, usable by the platform layer.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::string& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return FPath + "\\" + Name; }

private:
  std::string FPath;
};

// Sets or clears the read-only attribute (on POSIX: every write permission).
void MakeReadOnly(const std::string& Path);
void MakeWritable(const std::string& Path);

// Every file under Root (a path for std::filesystem), by its path relative to Root with "/", with
// its bytes; none when Root does not exist.
std::map<std::string, std::string> Tree(const std::string& Root);

}  // namespace testing_support
