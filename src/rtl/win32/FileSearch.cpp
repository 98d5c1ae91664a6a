// Directory search over FindFirstFileA / FindNextFileA.

#include "rtl/win32/Native.h"
#include <windows.h>

#include "rtl/DateTime.h"
#include "rtl/FileSearch.h"

namespace rtl {

using win32::LocalDateTime;

struct TFileSearch::TState {
  HANDLE Handle = INVALID_HANDLE_VALUE;
  ~TState() {
    if (Handle != INVALID_HANDLE_VALUE) ::FindClose(Handle);
  }
};

namespace {

void Fill(TFileInfo& Info, const WIN32_FIND_DATAA& Fd) {
  Info.Name = Fd.cFileName;
  Info.Attr = Fd.dwFileAttributes & faAnyFile;
  Info.Size = (static_cast<std::int64_t>(Fd.nFileSizeHigh) << 32) | Fd.nFileSizeLow;
  Info.Time = LocalDateTime(Fd.ftLastWriteTime);
}

}  // namespace

TFileSearch::TFileSearch() = default;
TFileSearch::~TFileSearch() = default;

void TFileSearch::FindClose() noexcept { FState.reset(); }

bool TFileSearch::Open(const std::string& Pattern) {
  WIN32_FIND_DATAA fd;
  auto state = std::make_unique<TState>();
  state->Handle = FindFirstFileA(Pattern.c_str(), &fd);
  if (state->Handle == INVALID_HANDLE_VALUE) return false;
  Fill(FCurrent, fd);
  FState = std::move(state);
  return true;
}

bool TFileSearch::Step() {
  WIN32_FIND_DATAA fd;
  if (!FindNextFileA(FState->Handle, &fd)) return false;
  Fill(FCurrent, fd);
  return true;
}

}  // namespace rtl
