#include "rtl/Buffer.h"

#include <new>

#include "rtl/Exceptions.h"

namespace rtl {

TBuffer::TBuffer(size_t Size) : FSize(Size) {
  if (Size == 0) return;
  FData.reset(new (std::nothrow) uint8_t[Size]);
  if (!FData) OutOfMemoryError();
}

}  // namespace rtl
