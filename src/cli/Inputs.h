#pragma once
// What the tool is given to read: the archives its inputs name, and what is wrong with one
// before and after it is opened.
#include <string>
#include <vector>

namespace cli {

class TInputs {
public:
  std::size_t Count() const noexcept { return FCount; }
  // The I-th archive, I below Count().
  std::string Archive(std::size_t I) const;
  void Add(const std::string& Prefix, std::vector<std::string> Names);

  std::vector<std::string> EmptyFolders;  // input folders that hold no archive

private:
  // A collection's archives are many: each folder is kept once, not in each of their paths.
  struct TPart {
    std::size_t First;                // the index of its first archive
    std::string Prefix;               // the folder and its separator; empty for files as given
    std::vector<std::string> Names;   // the paths that follow it
  };
  std::vector<TPart> FParts;
  std::size_t FCount = 0;
};
// The archives named by the inputs: files as given, folders searched recursively for *.jar
// (letter case ignored), each folder's finds in name order.
TInputs CollectArchives(const std::vector<std::string>& Inputs);

// Why the file at Path (in the core's form) is not opened at all: it is a FIFO, a device or a
// socket, which would block or never end. Empty for a regular file, a folder or nothing at all.
std::string RefusedInput(const std::string& Path);
// Why a file that does not open as a ZIP archive is none, naming what its first bytes say it is.
std::string NotZipText(const std::string& Path);

}  // namespace cli
