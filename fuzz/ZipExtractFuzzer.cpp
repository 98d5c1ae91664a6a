// Opens an archive made of the input, lists it and extracts every entry into memory. Opening
// and listing never raise for what a stream holds; an entry may fail with one of the program's
// errors. Anything else (another exception, a crash, a leak, a sanitizer report) is a finding.
#include "FuzzInput.h"
#include "rtl/Exceptions.h"
#include "zip/LumZip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  rtl::TMemoryStream archive;
  fuzz::LoadInput(archive, Data, Size);
  zip::TLumZip zip;
  zip.Open(archive);
  (void)zip.FileNames();
  for (int i = 0; i < zip.Entries().Count(); ++i) {
    rtl::TMemoryStream out;
    // Extraction appends to a memory stream in place, and writes to any other position through
    // a buffer: every other entry takes the second way.
    if (i % 2 == 1) {
      out.WriteBuffer("x", 1);
      out.SetPosition(0);
    }
    try {
      zip.Entries()[i].ExtractToStream(out);
    } catch (const rtl::Exception&) {
    }
  }
  return 0;
}
