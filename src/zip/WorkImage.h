#pragma once
// The stream a rebuild writes into: memory, or a temporary file when the component says so.
#include <memory>
#include <string>

#include "rtl/Streams.h"

namespace zip {

class TLumZip;

class TWorkImage {
public:
  // A memory image is given room for the expected size first (raising OnRemoveItems per entry
  // while that is added up); a file image is created empty under MakeTempFileName.
  explicit TWorkImage(TLumZip& Zip);
  // A work file is closed and deleted, whichever way the operation ends.
  ~TWorkImage();
  TWorkImage(const TWorkImage&) = delete;
  TWorkImage& operator=(const TWorkImage&) = delete;

  rtl::TStream& Stream() noexcept { return *FStream; }

private:
  std::unique_ptr<rtl::TStream> FStream;
  std::string FFileName;  // empty for a memory image
};

}  // namespace zip
