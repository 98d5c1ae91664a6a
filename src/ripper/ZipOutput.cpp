#include "ripper/ZipOutput.h"

#include "rtl/Paths.h"
#include "rtl/WholeFile.h"
#include "ripper/PieceWriter.h"

namespace ripper {

TZipOutput::TZipOutput(std::string Base, rtl::TPendingFiles* Pending, bool Utf8Names)
    : FBase(std::move(Base)), FPending(Pending) {
  FZip.SetUtf8Names(Utf8Names);
}

void TZipOutput::Begin() {
  zip::TLumZip::CreateZip(FArchive);
  FZip.Open(FArchive);
  // A run may add thousands of pieces: the directory is written once, when the archive is done.
  FZip.BeginUpdate();
}

void TZipOutput::Put(TMediaKind Kind, int Number, const TPiece& Where, const TPieceBytes& Piece) {
  // Names are compared without regard to case; within one run they differ only in their number.
  const int n = FNumbers[Kind].FirstFree(Number);
  const TPieceNames names = PieceNames(TOutputMode::omZipFile, "", "", FBase, Kind, n);
  // Folders of that relative path under the current directory come along, as in any use of
  // the component; usually there are none.
  FZip.AddFolder(names.Folder, ".", "", true);
  rtl::TMemoryStream piece;
  FLastLength = Piece.Ok ? WritePieceFile(Kind, Where, Piece, piece, FScan) : 0;
  // The name is used up even when the piece could not be read: its number stays a gap.
  FNumbers[Kind].Take(n);
  piece.SetPosition(0);
  if (Piece.Ok) {
    FZip.AddStream(names.File, piece);
    FWritten.push_back(names.File);
  }
}

std::size_t TZipOutput::Room(TMediaKind Kind) const {
  constexpr std::size_t MaxEntries = 0xFFFF;
  const std::string file = PieceNames(TOutputMode::omZipFile, "", "", FBase, Kind, 1).File;
  const std::size_t taken = static_cast<std::size_t>(FZip.Entries().Count()) + FZip.Entries().MissingFolders(file).size();
  return taken < MaxEntries ? MaxEntries - taken : 0;
}

std::string TZipOutput::PutCopy(const std::string& Folder, const std::string& Extension,
                                const std::vector<std::uint8_t>& Bytes) {
  if (FWritten.empty()) return {};
  const std::string folder = GameFolder(TOutputMode::omZipFile, "", "", FBase) + Folder + "\\";
  const std::string file = rtl::ExtractFileName(FWritten.back()) + Extension;
  FZip.AddFolder(folder, ".", "", true);  // its folder entries, as for the pieces
  rtl::TMemoryStream copy;
  copy.WriteBuffer(Bytes.data(), static_cast<std::int32_t>(Bytes.size()));
  copy.SetPosition(0);
  FZip.AddStream(folder + file, copy);
  return folder + file;
}

rtl::TMemoryStream& TZipOutput::Archive() {
  FZip.FlushDirectory();
  return FArchive;
}

void TZipOutput::Save(const std::string& FileName) {
  FZip.EndUpdate();
  rtl::TWholeFile file(FileName, FPending);
  FArchive.SaveToStream(file);
  file.CommitReplacing();
}

}  // namespace ripper
