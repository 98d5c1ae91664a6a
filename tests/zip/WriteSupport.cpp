/*
 * Builds small archives in memory, reads them back and checks their bytes. Tests fill an archive
 * through TNewArchive and take its contents as a string, which the other functions accept.
 * ReadBack opens that string with a new TLumZip and extracts the entries, while LayoutProblems and
 * PlainRecordProblems decode the records themselves through Walk. Both report findings as text, so
 * an empty string means that nothing was found.
 */
#include "zip/WriteSupport.h"

#include "TestStreams.h"
#include "zip/LumZipRecords.h"

namespace testing_support {

using namespace zip;

TNewArchive::TNewArchive() {
  // CreateZip has to come first, because Open then works on the archive it has put into the same
  // stream.
  TLumZip::CreateZip(Stream);
  Zip.Open(Stream);
}

TLumZipEntriesEntry& TNewArchive::Add(const std::string& Name, const std::string& Data) {
  rtl::TMemoryStream source;
  Fill(source, Data);
  return Zip.AddStream(Name, source);
}

std::string TNewArchive::Bytes() { return Contents(Stream); }

std::vector<std::pair<std::string, std::string>> ReadBack(const std::string& Bytes) {
  rtl::TMemoryStream stream;
  Fill(stream, Bytes);
  TLumZip zip;
  zip.Open(stream);
  std::vector<std::pair<std::string, std::string>> out;
  // A rejected archive yields one marker pair instead of an empty list, so it can't be mistaken
  // for a valid archive without entries.
  if (!zip.IsZipFile() || zip.BadEntriesFound()) return {{"<no good archive>", ""}};
  for (int i = 0; i < zip.Entries().Count(); ++i) {
    rtl::TMemoryStream data;
    zip.Entries()[i].ExtractToStream(data);
    out.emplace_back(zip.Entries()[i].CentralRecord.FileName, Contents(data));
  }
  return out;
}

namespace {

const std::uint8_t* At(const std::string& B, size_t Offset) {
  return reinterpret_cast<const std::uint8_t*>(B.data()) + Offset;
}

// Locals and LocalOffsets grow together, so one index serves both. End is decoded only when the
// walk gets as far as the end record.
struct TWalk {
  std::vector<TLocalFile> Locals;
  std::vector<size_t> LocalOffsets;
  std::vector<TCentralDirectoryFile> Centrals;
  TDirectoryEnd End;
  std::string Problems;
};

TWalk Walk(const std::string& B) {
  TWalk w;
  auto fail = [&](const std::string& Why) { w.Problems += Why + "; "; };
  // An archive without entries is just the 22-byte end record, so exactly 22 bytes passes.
  if (B.size() < 22) {
    fail("shorter than an end record");
    return w;
  }
  // The end record: the last 22 bytes unless a comment follows; find it from the front instead
  // of searching, by walking the records.
  size_t p = 0;
  while (p + 4 <= B.size() && GetU32(At(B, p)) == LocalFileSignature) {
    if (p + 30 > B.size()) return fail("local header cut off"), w;
    TLocalFile l;
    l.Decode(At(B, p));
    l.FileName = B.substr(p + 30, l.FileNameLength);
    w.Locals.push_back(l);
    w.LocalOffsets.push_back(p);
    // The step trusts the header's lengths: a 5-byte name, no extra field and 10 data bytes at
    // offset 0 put the next record at 30 + 5 + 0 + 10 = 45. A wrong length lands off a signature
    // and ends the loop, which normally surfaces as a missing end record.
    p += 30 + l.FileNameLength + l.ExtraFieldLength + l.CompressedSize;
  }
  const size_t directory = p;
  while (p + 4 <= B.size() && GetU32(At(B, p)) == CentralFileSignature) {
    if (p + 46 > B.size()) return fail("central record cut off"), w;
    TCentralDirectoryFile c;
    c.Decode(At(B, p));
    c.FileName = B.substr(p + 46, c.FileNameLength);
    w.Centrals.push_back(c);
    p += 46 + c.FileNameLength + c.ExtraFieldLength + c.FileCommentLength;
  }
  if (p + 22 > B.size() || GetU32(At(B, p)) != DirectoryEndSignature) return fail("no end record after the directory"), w;
  w.End.Decode(At(B, p));
  if (p + 22 + w.End.ZipfileCommentLength != B.size()) fail("bytes after the end record and its comment");
  // With that single entry, directory is 45 and its central record takes 46 + 5 = 51 bytes, so the
  // end record must state offset 45 and size 51.
  if (w.End.OffsetOfStartOfCentralDirectory != directory) fail("directory offset");
  if (w.End.SizeOfTheCentralDirectory != p - directory) fail("directory size");
  if (w.End.TotalNumberOfEntries != w.Centrals.size() || w.End.TotalNumberOfEntriesOnThisDisk != w.Centrals.size())
    fail("entry counts");
  if (w.End.NumberOfThisDisk != 0 || w.End.NumberOfTheDiskWithTheStart != 0) fail("disk numbers");
  return w;
}

}  // namespace

std::string LayoutProblems(const std::string& Bytes) {
  TWalk w = Walk(Bytes);
  if (!w.Problems.empty()) return w.Problems;
  // Equal counts are needed before the loop, which indexes the local lists by central position.
  if (w.Locals.size() != w.Centrals.size()) return "local and central record counts differ";
  std::string problems;
  for (size_t i = 0; i < w.Centrals.size(); ++i) {
    const TLocalFile& l = w.Locals[i];
    const TCentralDirectoryFile& c = w.Centrals[i];
    const std::string who = c.FileName + ": ";
    if (c.RelativeOffsetOfLocalHeader != w.LocalOffsets[i]) problems += who + "offset; ";
    if (l.FileName != c.FileName || l.CompressionMethod != c.CompressionMethod || l.Crc32 != c.Crc32 ||
        l.CompressedSize != c.CompressedSize || l.UncompressedSize != c.UncompressedSize ||
        l.LastModFileTimeDate != c.LastModFileTimeDate || l.GeneralPurposeBitFlag != c.GeneralPurposeBitFlag)
      problems += who + "local and central records differ; ";
  }
  return problems;
}

std::string PlainRecordProblems(const std::string& Bytes) {
  TWalk w = Walk(Bytes);
  // Unlike LayoutProblems, this keeps going after a walk problem and still checks the records
  // collected up to that point.
  std::string problems = w.Problems;
  for (const TLocalFile& l : w.Locals)
    if (l.ExtraFieldLength != 0 || l.GeneralPurposeBitFlag != 0 || l.VersionNeededToExtract != 20)
      problems += l.FileName + ": local extra, flag or version; ";
  for (const TCentralDirectoryFile& c : w.Centrals)
    if (c.ExtraFieldLength != 0 || c.FileCommentLength != 0 || c.GeneralPurposeBitFlag != 0 || c.VersionMadeBy != 20 ||
        c.VersionNeededToExtract != 20 || c.DiskNumberStart != 0 || c.InternalFileAttributes != 0)
      problems += c.FileName + ": central extra, comment, flag, version or disk; ";
  if (w.End.ZipfileCommentLength != 0) problems += "archive comment; ";
  return problems;
}

}  // namespace testing_support
