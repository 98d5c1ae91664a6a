#pragma once
// Directory search: the records of a folder that match a pattern such as "C:\dir\*.*".
#include <cstdint>
#include <memory>
#include <string>

#include "rtl/FileSystem.h"

namespace rtl {

// One search at a time; the search is closed by FindClose or when the object goes. Records come
// in the order the system gives them; "." and ".." are among them for a folder that has them.
// Plain files are always found; hidden, system and folder records only when Attr asks for them.
class TFileSearch {
public:
  TFileSearch();
  ~TFileSearch();
  TFileSearch(const TFileSearch&) = delete;
  TFileSearch& operator=(const TFileSearch&) = delete;

  // The pattern is a folder, a backslash and a name with "*" and "?" ("*.*" takes every name).
  // False when nothing matches (a missing folder included).
  bool FindFirst(const std::string& Pattern, std::uint32_t Attr);
  bool FindNext();
  void FindClose() noexcept;
  // The record found last.
  const TFileInfo& Current() const noexcept { return FCurrent; }

private:
  struct TState;  // the back end's
  // Back end: start the search and fill FCurrent with the first record; then the next one.
  bool Open(const std::string& Pattern);
  bool Step();
  bool Accept() const noexcept;

  std::unique_ptr<TState> FState;
  std::uint32_t FAttr = 0;
  TFileInfo FCurrent;
};

}  // namespace rtl
