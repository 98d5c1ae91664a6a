// The archive comment: the text behind the end record.
#include <string_view>

#include "rtl/Streams.h"
#include "zip/LumZip.h"

namespace zip {

namespace {

constexpr std::string_view EndSignatureBytes("PK\x05\x06", 4);

}  // namespace

const rtl::TStringList& TLumZip::Comment() {
  FlushDirectory();  // the comment is read where it lies
  FCommentList.Clear();
  if (!FIsZipFile || !FArchiveStream || FDirectoryEnd.ZipfileCommentLength == 0) return FCommentList;
  FCommentList.SetText(StoredComment());
  return FCommentList;
}

void TLumZip::SetComment(const rtl::TStringList& Value) {
  RequireOpen();
  // Value may be the component's own list, which is emptied below.
  const std::vector<std::string> lines(Value.begin(), Value.end());
  const std::string text = Value.Text();
  if (text == Comment().Text()) return;
  if (text.size() > 0xFFFF) throw ELumZipError("A ZIP archive comment holds at most 65535 bytes");
  // Opening takes the last end signature before the final 22 bytes for the end record without
  // checking it, so one inside the comment would hide the real directory from every later open.
  if (text.find(EndSignatureBytes) != std::string::npos)
    throw ELumZipError("A ZIP archive comment cannot hold the end record's signature");
  FCommentList.Clear();
  for (const std::string& line : lines) FCommentList.Add(line);

  rtl::TStream& archive = *FArchiveStream;
  if (!FDirectoryOnDisk) {
    // The directory came from the scan: no end record lies anywhere yet, so the whole
    // directory is written behind the last local record.
    RewriteDirectory(FDirectoryEnd.OffsetOfStartOfCentralDirectory, text);
    return;
  }
  FDirectoryEnd.ZipfileCommentLength = static_cast<std::uint16_t>(text.size());
  archive.SetPosition(FDirectoryEndPos);
  WriteRecord(archive, FDirectoryEnd);
  FCommentPos = FDirectoryEndPos + TDirectoryEnd::FixedSize;
  WriteString(archive, text);
  archive.SetSize(FCommentPos + static_cast<std::int64_t>(text.size()));
}

}  // namespace zip
