#include "components/DropFiles.h"

#include <shellapi.h>

namespace components {
namespace {

constexpr const char Kind[] = "Voxlet.TDropFiles";
// A path is read into this many characters with its terminator; a longer one arrives cut.
constexpr UINT PathBuffer = 260;

std::string DroppedPath(HDROP Drop, UINT Index) {
  char path[PathBuffer] = {};
  DragQueryFileA(Drop, Index, path, PathBuffer);
  return path;
}

// The handle goes back to the shell whatever the handlers did.
struct TDropRelease {
  HDROP Drop;
  ~TDropRelease() { DragFinish(Drop); }
};

}  // namespace

TDropFiles::TDropFiles(forms::TForm& Owner) : FOwner(Owner) {
  FOwner.CreateHandle();
  const HWND wnd = FOwner.Handle();
  FHook = std::make_unique<TWindowHook>(wnd, Kind, [this](UINT Msg, WPARAM W, LPARAM L) { AfterMessage(Msg, W, L); });
  // The style alone makes the shell deliver drops here.
  FPreviousExStyle = GetWindowLongA(wnd, GWL_EXSTYLE);
  SetWindowLongA(wnd, GWL_EXSTYLE, FPreviousExStyle | WS_EX_ACCEPTFILES);
}

TDropFiles::~TDropFiles() {
  const HWND wnd = FHook->Handle();
  FHook.reset();
  if (!wnd) return;
  // Only our own bit goes back: the rest of the style may have moved on since (the topmost bit, say).
  const LONG now = GetWindowLongA(wnd, GWL_EXSTYLE);
  SetWindowLongA(wnd, GWL_EXSTYLE, (now & ~WS_EX_ACCEPTFILES) | (FPreviousExStyle & WS_EX_ACCEPTFILES));
}

void TDropFiles::AfterMessage(UINT Msg, WPARAM W, LPARAM) {
  if (Msg == WM_DROPFILES) HandleDrop(reinterpret_cast<HDROP>(W));
}

void TDropFiles::HandleDrop(HDROP Drop) {
  TDropRelease release{Drop};
  if (OnDropFile) {
    const std::string path = DroppedPath(Drop, 0);
    POINT point{};
    DragQueryPoint(Drop, &point);
    OnDropFile(*this, point, path);
  }
  if (OnDropFiles) {
    const UINT count = DragQueryFileA(Drop, 0xFFFFFFFF, nullptr, 0);
    POINT point{};
    DragQueryPoint(Drop, &point);
    rtl::TStringList paths;
    for (UINT i = 0; i < count; ++i) paths.Add(DroppedPath(Drop, i));
    OnDropFiles(*this, point, paths, static_cast<int>(count));
  }
}

}  // namespace components
