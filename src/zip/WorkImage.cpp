#include "zip/WorkImage.h"

#include "rtl/FileSystem.h"
#include "zip/LumZip.h"

namespace zip {

TWorkImage::TWorkImage(TLumZip& Zip) {
  if (Zip.UseTempFiles()) {
    FFileName = Zip.MakeTempFileName();
    try {
      FStream = std::make_unique<rtl::TFileStream>(FFileName, rtl::fmCreate);
    } catch (...) {
      rtl::DeleteFile(FFileName);  // the empty file the name came with
      throw;
    }
    return;
  }
  TLumZipEntries& entries = Zip.Entries();
  const int n = entries.Count();
  std::int64_t expected = Zip.DirectoryEnd().ZipfileCommentLength + TDirectoryEnd::FixedSize;
  for (int i = 0; i < n; ++i) {
    expected += entries[i].LocalEntrySize() + entries[i].CentralEntrySize();
    if (Zip.OnRemoveItems) Zip.OnRemoveItems(&Zip, i, n - 1);
  }
  auto memory = std::make_unique<rtl::TMemoryStream>();
  memory->Reserve(expected);  // room only: the image is what gets written
  FStream = std::move(memory);
}

TWorkImage::~TWorkImage() {
  FStream.reset();
  if (!FFileName.empty()) rtl::DeleteFile(FFileName);
}

}  // namespace zip
