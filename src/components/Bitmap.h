#pragma once
// A picture we own: a 32-bit top-down DIB section, so that its pixels can be written and read back.
#include <windows.h>

#include <vector>

namespace components {

class TBitmap {
public:
  // Pixels row by row from the top, Width * Height of them.
  TBitmap(int Width, int Height, const std::vector<COLORREF>& Pixels);
  ~TBitmap();
  TBitmap(TBitmap&& Other) noexcept;
  TBitmap& operator=(TBitmap&& Other) noexcept;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // A picture of its own with the same pixels.
  TBitmap Clone() const;

  HBITMAP Handle() const { return FHandle; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  COLORREF Pixel(int X, int Y) const;

private:
  std::vector<COLORREF> ReadPixels() const;

  HBITMAP FHandle = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  DWORD* FBits = nullptr;
};

}  // namespace components
