#pragma once
#include <string>
#include <vector>

namespace rtl {

class TStream;

// A list of ANSI strings: unsorted, duplicates allowed, searched without regard to letter case.
class TStringList {
public:
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  const std::string& operator[](int Index) const;
  void Put(int Index, const std::string& S);

  int Add(const std::string& S);
  void Insert(int Index, const std::string& S);
  void Delete(int Index);
  void Clear() noexcept { FItems.clear(); }
  // The first index whose string equals S ignoring case, or -1.
  int IndexOf(const std::string& S) const;

  // Lines joined, each followed by CR LF.
  std::string Text() const;
  // Splits at CR LF, a lone LF or a lone CR; a final line break adds no empty line.
  void SetText(const std::string& Value);
  // Reads from the stream's position to its end and takes the bytes as text.
  void LoadFromStream(TStream& Stream);

  auto begin() const noexcept { return FItems.begin(); }
  auto end() const noexcept { return FItems.end(); }

private:
  void CheckIndex(int Index, int Limit) const;
  std::vector<std::string> FItems;
};

}  // namespace rtl
