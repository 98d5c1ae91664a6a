#include "zip/ReadSupport.h"

#include "TestStreams.h"
#include "rtl/Exceptions.h"

namespace testing_support {

using zip::TLumZip;

TOpenedArchive::TOpenedArchive(const std::string& Bytes) {
  Fill(Stream, Bytes);
  Zip.Open(Stream);
}

int OpenAndExtractAll(rtl::TStream& Archive) {
  TLumZip zip;
  zip.Open(Archive);
  (void)zip.FileNames();
  int extracted = 0;
  for (int i = 0; i < zip.Entries().Count(); ++i) {
    rtl::TMemoryStream out;
    try {
      zip.Entries()[i].ExtractToStream(out);
      ++extracted;
    } catch (const rtl::Exception&) {
    }
  }
  return extracted;
}

int ExtractAll(const std::string& Bytes) {
  rtl::TMemoryStream s;
  Fill(s, Bytes);
  return OpenAndExtractAll(s);
}

void TZipEventLog::Note(const std::string& Kind, const std::string& What) {
  if (Kinds.empty() || Kinds.count(Kind)) Events.push_back(Kind + ":" + What);
}

void TZipEventLog::Attach(TLumZip& Zip) {
  auto counts = [](std::int32_t A, std::int32_t B) { return std::to_string(A) + "/" + std::to_string(B); };
  Zip.OnZipChange = [this](TLumZip*, std::int32_t Type) { Note("change", std::to_string(Type)); };
  Zip.OnZipOpen = [this, counts](TLumZip*, std::int32_t I, std::int32_t N) { Note("open", counts(I, N)); };
  Zip.OnRebuildZip = [this, counts](TLumZip*, std::int32_t C, std::int32_t T) { Note("rebuild", counts(C, T)); };
  Zip.OnRemoveItems = [this, counts](TLumZip*, std::int32_t C, std::int32_t T) { Note("size", counts(C, T)); };
  Zip.OnAddItem = [this](TLumZip*, const std::string& Name) { Note("add", Name); };
}

}  // namespace testing_support
