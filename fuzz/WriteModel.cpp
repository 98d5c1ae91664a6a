#include "WriteModel.h"

#include <algorithm>
#include <cctype>

namespace fuzz {

const std::vector<TModelName>& ModelNames() {
  static const std::vector<TModelName> names = {
      {"a.txt", "a.txt", {}},
      {"A.TXT", "A.TXT", {}},  // replaces a.txt
      {"dir\\b.bin", "dir/b.bin", {"dir/"}},
      {"Dir/Sub/c", "Dir/Sub/c", {"Dir/", "Dir/Sub/"}},
      {"dir\\", "dir/", {"dir/"}},  // replaces its own folder entry
      {"C:\\data\\x.txt", "data/x.txt", {"data/"}},
      {"\\\\server\\share\\data\\y", "data/y", {"data/"}},
      {std::string(0xFFFF, 'n'), std::string(0xFFFF, 'n'), {}},  // the longest name there is
      {std::string(0x10000, 'n'), "", {}},                        // one byte too long
      {"", "", {}},
  };
  return names;
}

namespace {

bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](unsigned char X, unsigned char Y) {
           return std::tolower(X) == std::tolower(Y);
         });
}

}  // namespace

int TWriteModel::IndexOf(const std::string& Name) const {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (SameText(Entries[i].Name, Name)) return static_cast<int>(i);
  return -1;
}

void TWriteModel::Add(const TModelName& Name, const std::string& Data) {
  for (const std::string& folder : Name.Folders)
    if (IndexOf(folder) < 0) Entries.push_back({folder, ""});
  if (const int existing = IndexOf(Name.ArchiveName); existing >= 0) Remove(existing);
  Entries.push_back({Name.ArchiveName, Data});
}

}  // namespace fuzz
