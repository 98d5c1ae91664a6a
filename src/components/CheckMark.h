#pragma once
// The always-on-top item's check mark: two overlapping windows, the back one active, the front one not.
#include <windows.h>

#include "components/Bitmap.h"

namespace components {

struct TCheckMarkColors {
  COLORREF ActiveCaption;
  COLORREF InactiveCaption;
  COLORREF Menu;
};

// The system's colours as they are now.
TCheckMarkColors SystemCheckMarkColors();
// The main window's picture is the drawing in these light greys, 15 by 15.
inline constexpr TCheckMarkColors LightCheckMarkColors{RGB(235, 235, 235), RGB(235, 235, 235), RGB(240, 240, 240)};

TBitmap DrawCheckMark(int Width, int Height, const TCheckMarkColors& Colors);
// At the system's menu check-mark size, in the system's colours.
TBitmap DefaultCheckMark();
// The main window's picture.
TBitmap LightCheckMark();

}  // namespace components
