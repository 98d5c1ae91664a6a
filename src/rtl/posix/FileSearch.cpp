// Directory search over opendir/readdir. Names come sorted, "." and ".." first, as an NTFS

#include "rtl/posix/Native.h"
// folder lists them, so that what is built from a walk does not depend on the file system.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/FileSearch.h"
#include "rtl/Text.h"

namespace rtl {

using posix::LocalDateTime;
using posix::NativePath;

struct TFileSearch::TState {
  std::string Folder;  // native, ending in "/"
  std::vector<std::string> Names;
  size_t Next = 0;
};

namespace {

// The system's name matching: "*" and "?" without regard to case; "*.*" is every name.
bool Wild(const std::string& Name, const std::string& Pattern) {
  if (Pattern == "*.*" || Pattern == "*") return true;
  const std::string n = AnsiLowerCase(Name), p = AnsiLowerCase(Pattern);
  size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == '?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == '*') {
      star = j++;
      mark = i;
    } else if (star != std::string::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == '*') ++j;
  return j == p.size();
}

int Rank(const std::string& Name) { return Name == "." ? 0 : Name == ".." ? 1 : 2; }

}  // namespace

TFileSearch::TFileSearch() = default;
TFileSearch::~TFileSearch() = default;

void TFileSearch::FindClose() noexcept { FState.reset(); }

bool TFileSearch::Open(const std::string& Pattern) {
  const std::string native = NativePath(Pattern);
  const size_t slash = native.find_last_of('/');
  auto state = std::make_unique<TState>();
  state->Folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  const std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);
  DIR* dir = opendir(state->Folder.empty() ? "." : state->Folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir))
    if (Wild(e->d_name, mask)) state->Names.emplace_back(e->d_name);
  closedir(dir);
  std::sort(state->Names.begin(), state->Names.end(), [](const std::string& A, const std::string& B) {
    if (Rank(A) != Rank(B)) return Rank(A) < Rank(B);
    const int c = AnsiCompareText(A, B);
    return c != 0 ? c < 0 : A < B;
  });
  FState = std::move(state);
  return Step();
}

bool TFileSearch::Step() {
  TState& s = *FState;
  while (s.Next < s.Names.size()) {
    const std::string& name = s.Names[s.Next++];
    struct stat st {};
    if (stat((s.Folder.empty() ? "./" + name : s.Folder + name).c_str(), &st) != 0) continue;  // gone meanwhile
    FCurrent.Name = name;
    FCurrent.Attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) FCurrent.Attr |= faReadOnly;
    if (Rank(name) == 2 && name[0] == '.') FCurrent.Attr |= faHidden;  // a dot file, not the folder itself
    FCurrent.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
    FCurrent.Time = LocalDateTime(st.st_mtime);
    return true;
  }
  return false;
}

}  // namespace rtl
