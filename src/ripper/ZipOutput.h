#pragma once
// Pieces as entries of one new archive, built in memory and saved when the run is done.
#include <string>

#include "rtl/Streams.h"
#include "ripper/Naming.h"
#include "ripper/PieceOutput.h"
#include "zip/LumZip.h"

namespace rtl { class TPendingFiles; }

namespace ripper {

class TZipOutput : public TPieceOutput {
public:
  // Pending, when given, knows the temporary file of the save while it exists. With Utf8Names,
  // the entries' names are marked as UTF-8 where they go past ASCII.
  explicit TZipOutput(std::string Base, rtl::TPendingFiles* Pending = nullptr, bool Utf8Names = false);
  // Makes the empty archive in memory and opens the output component on it.
  void Begin();
  void Put(TMediaKind Kind, int Number, const TPiece& Where, const TPieceBytes& Piece) override;
  // Entries left of the 65535 an archive holds, after the folder entries the kind's first piece brings.
  std::size_t Room(TMediaKind Kind) const override;
  std::string PutCopy(const std::string& Folder, const std::string& Extension,
                      const std::vector<std::uint8_t>& Bytes) override;
  // Writes the archive to FileName. It goes to a temporary file beside the target first, put on
  // the disk, which then replaces the target: a save that fails leaves no half-written archive
  // and an existing file as it was. Only a regular file is replaced.
  void Save(const std::string& FileName);
  // The archive as built so far, complete with its directory.
  rtl::TMemoryStream& Archive();

private:
  std::string FBase;
  rtl::TPendingFiles* FPending;
  rtl::TMemoryStream FArchive;  // the run's; the component works on it without owning it
  zip::TLumZip FZip;
  TNumberLedger FNumbers[MediaKindCount];  // the names given out, by kind (each kind its own folder)
};

}  // namespace ripper
