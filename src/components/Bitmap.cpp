#include "components/Bitmap.h"

#include <utility>

#include "rtl/Exceptions.h"

namespace components {
namespace {

// A DIB pixel is blue, green, red from the low byte up; a COLORREF is red, green, blue.
DWORD ToDib(COLORREF C) { return (DWORD{GetRValue(C)} << 16) | (DWORD{GetGValue(C)} << 8) | GetBValue(C); }
COLORREF FromDib(DWORD P) {
  return RGB(static_cast<BYTE>(P >> 16), static_cast<BYTE>(P >> 8), static_cast<BYTE>(P));
}

}  // namespace

TBitmap::TBitmap(int Width, int Height, const std::vector<COLORREF>& Pixels) : FWidth(Width), FHeight(Height) {
  if (Width <= 0 || Height <= 0 || Pixels.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height))
    throw rtl::Exception("A bitmap needs a positive size and one colour per pixel");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = -Height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FHandle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FHandle) rtl::OutOfMemoryError();
  FBits = static_cast<DWORD*>(bits);
  for (size_t i = 0; i < Pixels.size(); ++i) FBits[i] = ToDib(Pixels[i]);
}

TBitmap::~TBitmap() {
  if (FHandle) DeleteObject(FHandle);
}

TBitmap::TBitmap(TBitmap&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)), FWidth(Other.FWidth), FHeight(Other.FHeight),
      FBits(std::exchange(Other.FBits, nullptr)) {}

TBitmap& TBitmap::operator=(TBitmap&& Other) noexcept {
  if (this != &Other) {
    if (FHandle) DeleteObject(FHandle);
    FHandle = std::exchange(Other.FHandle, nullptr);
    FBits = std::exchange(Other.FBits, nullptr);
    FWidth = Other.FWidth;
    FHeight = Other.FHeight;
  }
  return *this;
}

std::vector<COLORREF> TBitmap::ReadPixels() const {
  GdiFlush();  // drawing through a DC may still be queued
  std::vector<COLORREF> pixels(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = FromDib(FBits[i]);
  return pixels;
}

TBitmap TBitmap::Clone() const { return TBitmap(FWidth, FHeight, ReadPixels()); }

COLORREF TBitmap::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return CLR_INVALID;
  GdiFlush();
  return FromDib(FBits[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)]);
}

}  // namespace components
