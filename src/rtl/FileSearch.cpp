// The part of directory search that is the same everywhere: which records a search reports.
#include "rtl/FileSearch.h"

namespace rtl {

namespace {
constexpr std::uint32_t faVolumeID = 0x08;
}

bool TFileSearch::Accept() const noexcept {
  const std::uint32_t excluded = ~FAttr & (faHidden | faSysFile | faVolumeID | faDirectory);
  return (FCurrent.Attr & excluded) == 0;
}

bool TFileSearch::FindFirst(const std::string& Pattern, std::uint32_t Attr) {
  FindClose();
  FAttr = Attr;
  if (!Open(Pattern)) {
    FindClose();
    return false;
  }
  while (!Accept())
    if (!Step()) {
      FindClose();
      return false;
    }
  return true;
}

bool TFileSearch::FindNext() {
  if (!FState) return false;
  do
    if (!Step()) return false;
  while (!Accept());
  return true;
}

}  // namespace rtl
