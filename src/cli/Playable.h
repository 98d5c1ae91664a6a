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
  const char* Folder() const override { return render::PlayableFolder; }
  const char* Extension() const override { return render::PlayableExtension; }

  const TSoundMap& Sounds() const noexcept { return FSounds; }

private:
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
// copies that its gallery plays are made again where the rip put them, since the catalogue does
// not tell the rip's own copies from other files of their names.
std::unique_ptr<TPlayableCopier> CopyRecorded(const ripper::TRipSummary& Summary, ripper::TOutputMode Mode,
                                              const std::string& Source, const std::string& OutDir,
                                              const std::string& SoundFont, rtl::TPendingFiles* Pending = nullptr);

}  // namespace cli
