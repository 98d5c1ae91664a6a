/*
 * Lays out the header and the paths in one global memory block and hands it to the caller, who
 * owns it until DragFinish.
 */
#include "components/DropHandle.h"

#include <shlobj.h>

#include <cstring>

namespace testing_support {

HDROP MakeDropHandle(const std::vector<std::string>& Paths, POINT ClientPoint) {
  // The extra byte is the empty path that ends the list; GHND has already zeroed it.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& p : Paths) size += p.size() + 1;
  HGLOBAL mem = GlobalAlloc(GHND, size);
  auto* block = static_cast<DROPFILES*>(GlobalLock(mem));
  block->pFiles = sizeof(DROPFILES);
  block->pt = ClientPoint;
  block->fNC = FALSE;
  block->fWide = FALSE;
  char* text = reinterpret_cast<char*>(block + 1);
  for (const std::string& p : Paths) {
    std::memcpy(text, p.c_str(), p.size() + 1);
    text += p.size() + 1;
  }
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}

bool DropHandleReleased(HDROP Drop) { return GlobalSize(Drop) == 0; }

}  // namespace testing_support
