#include "components/CheckMark.h"

#include <algorithm>
#include <vector>

namespace components {
namespace {

class TCanvas {
public:
  TCanvas(int Width, int Height) : FWidth(Width), FHeight(Height), FPixels(static_cast<size_t>(Width * Height), RGB(255, 255, 255)) {}

  // As GDI's FillRect: right and bottom edges excluded.
  void Fill(int Left, int Top, int Right, int Bottom, COLORREF Color) {
    for (int y = Top; y < Bottom; ++y)
      for (int x = Left; x < Right; ++x) Put(x, y, Color);
  }
  // As GDI's Rectangle with a one-pixel pen: the outline lies inside the rectangle.
  void Rectangle(int Left, int Top, int Right, int Bottom, COLORREF Pen, COLORREF Brush) {
    Fill(Left, Top, Right, Bottom, Pen);
    Fill(Left + 1, Top + 1, Right - 1, Bottom - 1, Brush);
  }
  TBitmap Bitmap() const { return TBitmap(FWidth, FHeight, FPixels); }

private:
  void Put(int X, int Y, COLORREF Color) {
    if (X >= 0 && Y >= 0 && X < FWidth && Y < FHeight) FPixels[static_cast<size_t>(Y * FWidth + X)] = Color;
  }

  int FWidth;
  int FHeight;
  std::vector<COLORREF> FPixels;
};

}  // namespace

TCheckMarkColors SystemCheckMarkColors() {
  return {GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_INACTIVECAPTION), GetSysColor(COLOR_MENU)};
}

TBitmap DrawCheckMark(int Width, int Height, const TCheckMarkColors& Colors) {
  const COLORREF white = RGB(255, 255, 255);
  TCanvas canvas(Width, Height);
  // The back window, with its title bar.
  canvas.Rectangle(4, 0, Width, Height - 4, Colors.ActiveCaption, white);
  canvas.Fill(4, 0, Width, 3, Colors.ActiveCaption);
  // The front window over it.
  canvas.Rectangle(0, 4, Width - 4, Height, Colors.InactiveCaption, Colors.Menu);
  canvas.Fill(0, 4, Width - 4, 7, Colors.InactiveCaption);
  return canvas.Bitmap();
}

TBitmap DefaultCheckMark() {
  return DrawCheckMark(std::max(1, GetSystemMetrics(SM_CXMENUCHECK)), std::max(1, GetSystemMetrics(SM_CYMENUCHECK)),
                       SystemCheckMarkColors());
}

TBitmap LightCheckMark() { return DrawCheckMark(15, 15, LightCheckMarkColors); }

}  // namespace components
