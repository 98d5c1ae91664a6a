#include "cli/Playable.h"

#include <algorithm>
#include <exception>

#include "cli/Options.h"
#include "cli/Report.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"
#include "rtl/Sha256.h"
#include "rtl/Streams.h"
#include "rtl/WholeFile.h"
#include "ripper/exact/KindDescriptor.h"

namespace cli {

namespace {

bool IsSound(ripper::TMediaKind Kind) {
  return ripper::exact::Descriptor(Kind).Class == ripper::exact::TKindClass::kcSound;
}

// A piece's file name; a catalogue names the entries of a new archive with forward slashes.
std::string PieceName(const std::string& Path) {
  const std::string name = rtl::ExtractFileName(Path);
  return name.substr(name.find_last_of('/') + 1);
}

}  // namespace

TPlayableCopier::TPlayableCopier(const std::string& SoundFont, bool ToOutput, std::string DiskFolder,
                                 rtl::TPendingFiles* Pending)
    : FRenderer(SoundFont.empty() ? render::DefaultSoundFont() : SoundFont),
      FToOutput(ToOutput),
      FDiskFolder(std::move(DiskFolder)),
      FPending(Pending) {}

TSoundFacts& TPlayableCopier::Render(const ripper::TPieceRecord& Piece, const std::uint8_t* Data, std::int32_t Length,
                                     bool WantOgg, std::vector<std::uint8_t>& Ogg) {
  render::TRendered r = FRenderer.Render(Piece.Kind, Data, static_cast<std::size_t>(Length), WantOgg);
  TSoundFacts& facts = FSounds[SoundKey(Piece)];
  facts = {r.Decoded, r.Reason, r.Limits, r.Seconds, std::move(r.Envelope), {}, {}, -1, {}};
  Ogg = std::move(r.Ogg);
  return facts;
}

std::vector<std::uint8_t> TPlayableCopier::Copy(const ripper::TPieceRecord& Piece, const std::uint8_t* Data,
                                                std::int32_t Length, bool Present) {
  if (!IsSound(Piece.Kind)) return {};
  const bool copy = !Present && !render::BrowserPlays(Piece.Kind, Data, static_cast<std::size_t>(Length));
  std::vector<std::uint8_t> ogg;
  TSoundFacts& facts = Render(Piece, Data, Length, copy, ogg);
  if (ogg.empty()) return {};
  // For a catalogue, which knows the copy again by them; little beside the encoding.
  facts.CopySize = static_cast<std::int64_t>(ogg.size());
  facts.CopySha256 = rtl::Sha256Hex(ogg.data(), ogg.size());
  if (!FDiskFolder.empty()) {
    const std::string there = DiskCopy(Piece);
    // Only the page plays it: one that cannot be written is named on its tile.
    try {
      rtl::ForceDirectories(FDiskFolder);
      rtl::TWholeFile file(there, FPending);
      file.WriteBuffer(ogg.data(), static_cast<std::int32_t>(ogg.size()));
      file.CommitReplacing();
      facts.Copy = there;
    } catch (const rtl::Exception& e) {
      facts.CopyFault = ErrorText(e);
    }
  }
  return FToOutput ? std::move(ogg) : std::vector<std::uint8_t>{};
}

void TPlayableCopier::Keep(const ripper::TPieceRecord& Piece, const std::uint8_t* Data, std::int32_t Length,
                           std::string Copy) {
  std::vector<std::uint8_t> none;
  TSoundFacts& facts = Render(Piece, Data, Length, false, none);
  if (!facts.Decoded) return;
  facts.Copy = std::move(Copy);
  facts.CopySize = Piece.CopySize;
  facts.CopySha256 = Piece.CopySha256;
}

std::string TPlayableCopier::DiskCopy(const ripper::TPieceRecord& Piece) const {
  return FDiskFolder + PieceName(Piece.Path) + render::PlayableExtension;
}

std::string CopiesBeside(const std::string& ZipFile) {
  const std::string name = rtl::ExtractFileName(ZipFile);
  const size_t dot = name.rfind('.');
  return rtl::ExtractFilePath(ZipFile) + (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "\\" +
         render::PlayableFolder + "\\";
}

std::unique_ptr<TPlayableCopier> CopyRecorded(const ripper::TRipSummary& Summary, ripper::TOutputMode Mode,
                                              const std::string& Source, const std::string& OutDir,
                                              const std::string& SoundFont, rtl::TPendingFiles* Pending) {
  const std::string folder =
      Mode == ripper::TOutputMode::omZipFile
          ? CopiesBeside(Summary.Archive)
          : ripper::GameFolder(Mode, Source, OutDir, Summary.BaseName) + render::PlayableFolder + "\\";
  auto copier = std::make_unique<TPlayableCopier>(SoundFont, false, folder, Pending);
  const auto sound = [](const ripper::TPieceRecord& R) { return IsSound(R.Kind); };
  if (std::none_of(Summary.Records.begin(), Summary.Records.end(), sound)) return copier;
  rtl::TMemoryStream bytes;
  // A piece that cannot be read any more (deleted or moved since) keeps a tile without a player.
  const auto hand = [&](const ripper::TPieceRecord& R, const auto& Read) {
    try {
      Read();
    } catch (const std::exception&) {
      return;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes.Memory());
    const auto length = static_cast<std::int32_t>(bytes.Size());
    // Only a regular file that holds the bytes the rip wrote is its copy; a link is not followed.
    const std::string there = copier->DiskCopy(R);
    if (R.CopySize >= 0 && rtl::Sha256OfRegularFile(there, R.CopySize) == R.CopySha256)
      copier->Keep(R, data, length, there);
    else
      copier->Copy(R, data, length, false);
  };
  if (Summary.Archive.empty()) {
    for (const ripper::TPieceRecord& r : Summary.Records)
      if (sound(r)) hand(r, [&] { bytes.LoadFromFile(r.Path); });
    return copier;
  }
  if (!rtl::FileExists(Summary.Archive)) return copier;
  TSourceZip archive;
  archive.Open(Summary.Archive);
  std::map<std::string, int> byEntry;  // entry names with forward slashes, as a catalogue has them
  for (int i = 0; i < archive.Entries().Count(); ++i) {
    std::string name = archive.Entries()[i].CentralRecord.FileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    byEntry[name] = i;
  }
  for (const ripper::TPieceRecord& r : Summary.Records) {
    std::string name = r.Path;
    std::replace(name.begin(), name.end(), '\\', '/');
    const auto it = byEntry.find(name);
    if (sound(r) && it != byEntry.end())
      hand(r, [&] { ripper::ExtractEntry(archive.Entries()[it->second], bytes, nullptr); });
  }
  return copier;
}

}  // namespace cli
