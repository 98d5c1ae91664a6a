#include "rtl/StringList.h"

#include "rtl/Exceptions.h"
#include "rtl/Messages.h"
#include "rtl/Streams.h"
#include "rtl/Text.h"

namespace rtl {

void TStringList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index > Limit) throw EStringListError(Format(msg::SListIndexError, Index));
}

const std::string& TStringList::operator[](int Index) const {
  CheckIndex(Index, Count() - 1);
  return FItems[static_cast<size_t>(Index)];
}

void TStringList::Put(int Index, const std::string& S) {
  CheckIndex(Index, Count() - 1);
  FItems[static_cast<size_t>(Index)] = S;
}

int TStringList::Add(const std::string& S) {
  FItems.push_back(S);
  return Count() - 1;
}

void TStringList::Insert(int Index, const std::string& S) {
  CheckIndex(Index, Count());
  FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count() - 1);
  FItems.erase(FItems.begin() + Index);
}

int TStringList::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(FItems[static_cast<size_t>(i)], S)) return i;
  return -1;
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : FItems) {
    out += s;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(const std::string& Value) {
  FItems.clear();
  size_t start = 0;
  const size_t n = Value.size();
  while (start < n) {
    size_t i = start;
    while (i < n && Value[i] != '\r' && Value[i] != '\n') ++i;
    FItems.emplace_back(Value, start, i - start);
    if (i < n && Value[i] == '\r' && i + 1 < n && Value[i + 1] == '\n') ++i;
    if (i < n) ++i;
    start = i;
  }
}

void TStringList::LoadFromStream(TStream& Stream) {
  const std::int64_t left = Stream.Size() - Stream.Position();
  std::string text(static_cast<size_t>(left > 0 ? left : 0), '\0');
  if (!text.empty()) Stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  SetText(text);
}

}  // namespace rtl
