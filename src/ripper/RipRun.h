#pragma once
// One rip run: the game's descriptor, the naming strings confirmed by the user, every entry of the
// source archive scanned for the chosen kinds, and every piece written to the chosen output.
// The run touches no window; it asks its front end for the two things only a user can answer.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ripper/MediaKinds.h"
#include "ripper/Naming.h"
#include "ripper/RipLimits.h"

namespace rtl {
class TMemoryStream;
class TPendingFiles;
}  // namespace rtl
namespace zip {
class TLumZip;
class TLumZipEntriesEntry;
struct TExtractCheck;
}  // namespace zip

namespace ripper {

class TDiskOutput;
class TPieceCopier;

struct TRipRequest {
  std::string SourcePath;    // the archive to rip
  TKindSet Kinds;            // what to look for
  TOutputMode Mode = TOutputMode::omSourceFolder;
  std::string OutputFolder;  // the folder of omThisFolder
  TScanMode Scan = TScanMode::smSignature;
  // Damaged entries go into the summary, and one that cannot be extracted at all is ripped for
  // what it gave instead of ending the run.
  bool ReportDamage = false;
  // Each piece written goes into the summary's records, with the media facts of its header.
  bool KeepRecords = false;
  // Each record also gets the SHA-256 of its piece's bytes, taken while they are in memory.
  bool HashPieces = false;
  // In folders, by the scan by structure: a piece whose bytes a file of its folder already holds
  // (each file standing for one piece) is not written again, so that a re-run completes a rip.
  bool SkipPresent = false;
  // Makes a copy of each piece written, when given; the caller's.
  TPieceCopier* Copier = nullptr;
  // The bounds of this archive's rip; an entry over one is passed over, the archive's total and
  // the pieces' count end the scan there, with what was written kept (and saved, in omZipFile).
  TRipLimits Limits = {};
  // The base name of a game whose confirmed naming strings are all empty; empty for " -  - ".
  std::string NamelessBase = {};
  // Every piece appears under its name only whole (see rtl::TWholeFile), rather than the
  // window's way, where a run that fails leaves its last file as far as it got.
  bool WholeFiles = false;
  // Knows each temporary file while it exists (the pieces' and the new archive's), when given.
  rtl::TPendingFiles* Pending = nullptr;
  // The naming strings are UTF-8: the entries of a new archive are marked so.
  bool Utf8Names = false;
  // When given, a rip of whole files into folders that ends well leaves its pieces unnamed and
  // hands its output over here: the caller puts them on the disk, with other runs' (see
  // TDiskOutput::PutOnDisk), then names them with CommitRun.
  std::unique_ptr<TDiskOutput>* Unsynced = nullptr;
};

class TRipFrontEnd {
public:
  virtual ~TRipFrontEnd() = default;
  // Shows the cleaned naming strings for confirmation; false cancels the run.
  virtual bool ConfirmNames(std::string& Vendor, std::string& Name, std::string& Version) = 0;
  // Asks where to save the new archive, starting from the base name; false cancels the run.
  virtual bool ChooseZipFile(const std::string& BaseName, std::string& FileName) = 0;
};

// Per kind: the pieces handed to the output, and the candidates of the scan by structure that were
// not (failed a check, or ran past the end of their entry).
struct TCandidateRecord {
  TMediaKind Kind = mkWav;
  std::string Entry;
  std::int32_t Offset = 0;
  bool Truncated = false;  // the entry ended inside it; else it failed a check
  const char* Reason = "";
};
struct TKindCounts {
  std::array<int, MediaKindCount> Pieces{}, Rejected{}, Truncated{};
  std::vector<TCandidateRecord> Candidates;  // each rejected and truncated one, in scan order
};

// What went wrong with one entry of the source archive; the run rips what it has of it.
enum class TEntryFault : std::uint8_t {
  efCrcMismatch, efShortData, efLocalHeaderMissing, efUnsupportedMethod, efBadData, efLocalHeaderShared,
  efLocalHeaderDiffers
};
struct TEntryDamage {
  std::string Entry;
  TEntryFault Fault = TEntryFault::efCrcMismatch;
  std::string Detail;  // what was found against what the record says, in words
};

// One piece written, or found present: where it came from and where it is.
struct TPieceRecord {
  TMediaKind Kind = mkWav;
  std::string Entry;         // the source archive's entry
  std::int32_t Offset = 0;   // in the entry's bytes
  std::int32_t Length = 0;   // the bytes written
  std::string Path;          // the file, or the entry of the new archive
  std::int32_t Width = 0, Height = 0;  // pictures, as their headers give them (0: unknown)
  std::int32_t DurationMs = -1;        // sounds, where their headers tell it cheaply (-1: unknown)
  std::string Copy{};                  // the copier's file or entry of it, when it made one
  std::string Sha256{};                // of the bytes written, when the run was asked for it
  // The copy's size and SHA-256 as a catalogue recorded them, for a page made again (-1: none).
  std::int64_t CopySize = -1;
  std::string CopySha256{};
  bool Rebuilt = false;  // made a whole file with bytes that the entry lacks
  bool Damaged = false;  // taken with a fault that viewers pass over
};

// What a run did, for front ends that report it.
struct TRipSummary {
  bool Cancelled = false;
  std::string BaseName;
  std::string Vendor, Name, Version;            // as confirmed
  std::array<int, MediaKindCount> Pieces{};     // per kind
  std::array<int, MediaKindCount> Rejected{};   // per kind, scan by structure only
  std::array<int, MediaKindCount> Truncated{};  // per kind, scan by structure only
  std::vector<TCandidateRecord> Candidates;     // where each of them stood, and why
  std::vector<std::string> Written;             // files, or the entries of the new archive
  std::vector<std::string> Present;             // files that already held a piece (SkipPresent)
  std::vector<std::string> Copies;              // the copier's, likewise
  std::vector<TPieceRecord> Records;            // the pieces written, in order
  std::vector<TEntryDamage> Damaged;            // the entries that did not come out whole and right
  std::string Archive;                          // the archive saved in omZipFile
  std::vector<TLimitHit> LimitHits;             // the bounds the archive met
};

class TPieceOutput;

// Errors leave the run as exceptions; what was written until then stays.
void RipRun(const TRipRequest& Request, zip::TLumZip& Engine, TRipFrontEnd& FrontEnd, TRipSummary* Summary = nullptr);
// Names the pieces of a run whose output was handed over, and gives its summary the names they
// got. Errors as RipRun's: the pieces named until then stay in the summary.
void CommitRun(TDiskOutput& Output, TRipSummary& Summary);

// The scan of an open archive: every entry in directory order, every kind of the set in kind
// order, every piece handed to Output. The signature scan knows only the signature kinds. The
// scan by structure also reads the entries of a series as one stream (where the first of them
// stands), and goes into the LZMA streams and ZIP archives inside an entry (ScanSources.h): their
// pieces and damage are named "pack.bin@120" and "other!/a.png". With Damaged, each entry that did
// not come out whole and right is named there, and one that cannot be extracted at all is scanned
// for what it gave; without, its error ends the scan. Each piece that Output writes is added to
// Records, when given (with the SHA-256 of its bytes, with HashPieces).
// With Copier, each piece written is handed to it, and its copy written to Output and added to
// Copies. The entries pass a TEntryGate of Limits, and the pieces written stop at Limits.Pieces;
// the bounds met are added to Hits.
TKindCounts RipEntries(zip::TLumZip& Engine, TKindSet Kinds, TPieceOutput& Output,
                       TScanMode Scan = TScanMode::smSignature, std::vector<TEntryDamage>* Damaged = nullptr,
                       std::vector<TPieceRecord>* Records = nullptr, TPieceCopier* Copier = nullptr,
                       std::vector<std::string>* Copies = nullptr, const TRipLimits& Limits = {},
                       std::vector<TLimitHit>* Hits = nullptr, bool HashPieces = false);

// Extracts Entry into Bytes, emptied first, checking it. With Damaged, a fault of the entry itself
// is named there and passed over, and Bytes keeps what came out; without, and for any other
// error, it throws.
void ExtractEntry(zip::TLumZipEntriesEntry& Entry, rtl::TMemoryStream& Bytes, std::vector<TEntryDamage>* Damaged);
// The damage that a checked extraction of this entry found; nothing when it came out whole and right.
std::optional<TEntryDamage> EntryDamage(const zip::TLumZipEntriesEntry& Entry, const zip::TExtractCheck& Check);
// Where the entry's local header, when it has one, disagrees with its central record.
std::optional<TEntryDamage> LocalHeaderDamage(const zip::TLumZipEntriesEntry& Entry);
// "CRC-32 mismatch", "data shorter than the size" ...: the fault and its detail in words.
std::string DamageText(const TEntryDamage& Damage);

}  // namespace ripper
