#pragma once
// The sounds of a rip rendered as they are written: each one's length, its envelope and whether
// it decodes, and a copy that any player takes of each one that browsers do not play.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "render/Render.h"
#include "ripper/PieceCopier.h"
#include "ripper/RipRun.h"

namespace rtl { class TPendingFiles; }

namespace cli {

struct TSoundFacts {
  bool Decoded = false;
  std::string Reason;  // why not
  std::string Limits;  // what of it is not heard
  double Seconds = 0;
  std::vector<std::uint8_t> Envelope;
  std::string Copy;  // the copy on disk in this copier's folder, beside a gallery page
  std::string CopyFault;  // why that copy could not be written
  // The copy's bytes, wherever they went (here, in the output, or both); -1 without a copy.
  std::int64_t CopySize = -1;
  std::string CopySha256;
};

// A piece is known by where it came from, which stays as it is named at its commit or stored
// once with another's bytes.
using TSoundKey = std::tuple<ripper::TMediaKind, std::string, std::int32_t>;
inline TSoundKey SoundKey(const ripper::TPieceRecord& R) { return {R.Kind, R.Entry, R.Offset}; }
using TSoundMap = std::map<TSoundKey, TSoundFacts>;

class TPlayableCopier : public ripper::TPieceCopier {
public:
  // SoundFont: the user's, or empty for the system's. ToOutput: the copies go to the rip's
  // output, into their category folder. DiskFolder (ending in a backslash), when given: they go
  // there on disk as well, for a page, each whole and in the place of a file of its name (nothing
  // tells that file is this piece's copy); Pending, when given, knows each temporary file.
  TPlayableCopier(const std::string& SoundFont, bool ToOutput, std::string DiskFolder,
                  rtl::TPendingFiles* Pending = nullptr);

  std::vector<std::uint8_t> Copy(const ripper::TPieceRecord& Piece, const std::uint8_t* Data, std::int32_t Length,
                                 bool Present) override;
  // The piece measured for its page, which plays the copy of it that stands at Copy already.
  void Keep(const ripper::TPieceRecord& Piece, const std::uint8_t* Data, std::int32_t Length, std::string Copy);
  // Where the copy of the piece goes on disk (with a DiskFolder).
  std::string DiskCopy(const ripper::TPieceRecord& Piece) const;
  const char* Folder() const override { return render::PlayableFolder; }
  const char* Extension() const override { return render::PlayableExtension; }

  const TSoundMap& Sounds() const noexcept { return FSounds; }

private:
  // The piece rendered, its Ogg when wanted; its facts kept.
  TSoundFacts& Render(const ripper::TPieceRecord& Piece, const std::uint8_t* Data, std::int32_t Length, bool WantOgg,
                      std::vector<std::uint8_t>& Ogg);
  render::TRenderer FRenderer;
  bool FToOutput;
  std::string FDiskFolder;
  rtl::TPendingFiles* FPending;
  TSoundMap FSounds;
};

// Where the copies of a gallery beside a new archive go: in a folder of the archive's name, as
// they would be once it is unpacked.
std::string CopiesBeside(const std::string& ZipFile);

// The sounds of a rip done before (as a catalogue holds it) of the archive at Source into Mode
// and OutDir, read back from its files or from the entries of its new archive and rendered: the
// copies that its gallery plays are kept where the regular file there holds the bytes that the
// catalogue recorded, and made again there otherwise.
std::unique_ptr<TPlayableCopier> CopyRecorded(const ripper::TRipSummary& Summary, ripper::TOutputMode Mode,
                                              const std::string& Source, const std::string& OutDir,
                                              const std::string& SoundFont, rtl::TPendingFiles* Pending = nullptr);

}  // namespace cli
