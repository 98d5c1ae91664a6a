#pragma once
// The catalogue of a collection: every archive ripped, with the options it was ripped with, and
// every piece it gave, in an SQLite database. One archive's records are written in one
// transaction, so that a catalogue holds whole archives only, whenever the run stops.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace catalogue {

class TDatabase;
class TTransaction;

struct TArchiveFile {
  std::string Path;  // as the system gives it, absolute
  std::int64_t Size = 0;
  double Time = 0;   // last modification
};

// A playable copy of a piece, where the rip wrote it (a file, or an entry of the archive written).
struct TCopyRow {
  std::string Path;
  std::int64_t Size = 0;
  std::string Sha256;
};

struct TPieceRow {
  std::int64_t Id = 0;  // given by Record
  std::string Kind, Sha256;
  std::int64_t Size = 0;
  std::string Entry;
  std::int64_t Offset = 0;
  std::optional<std::int64_t> Width, Height, DurationMs;
  std::string Path;   // the file, or the entry of the archive written
  std::string Flags;  // words separated by spaces: "shared", "damaged" ...
  std::optional<std::int64_t> FirstCopy;  // the piece whose bytes this one shares
  std::optional<TCopyRow> Copy;
};

struct TFaultRow {
  std::string Entry, Fault, Detail;
};

struct TArchiveRow {
  std::int64_t Id = 0;  // given by Record
  TArchiveFile File;
  std::string Sha256;
  std::string Vendor, Name, Version, BaseName;
  std::string Options;  // the rip's options, in one canonical text
  // Of those, what says where the pieces went: "exact" or "signature"; "folder", "beside" or
  // "zip"; the folder of "folder".
  std::string Scan, OutputMode, OutputFolder;
  std::string Program;  // the program and version that ripped it
  double RippedAt = 0;
  std::string OutputArchive;  // the archive written, when the pieces went into one
  std::vector<TFaultRow> Faults;
  std::vector<TPieceRow> Pieces;
};

struct TCataloguedArchive {
  std::int64_t Id = 0;
  std::string Path;
};

struct TFirstCopy {
  std::int64_t Id = 0;
  std::string Path;
};

class TCatalogue {
public:
  // Opens the catalogue, creating it or bringing an older one to this program's schema. Open so
  // for lookups alone, beside the one that writes it, a second connection never waits for the
  // writer; its lookups see what the writer committed until a fifth of a second before.
  enum class TUse { Write, Look };
  explicit TCatalogue(const std::string& FileName, TUse Use = TUse::Write);
  ~TCatalogue();
  TCatalogue(const TCatalogue&) = delete;
  TCatalogue& operator=(const TCatalogue&) = delete;

  // The archive catalogued at this path with this size, time and options.
  std::optional<std::int64_t> FindUnchanged(const TArchiveFile& File, const std::string& Options);
  // Whether any archive is catalogued with these options.
  bool HasArchives(const std::string& Options);
  // Whether an archive of this size is catalogued with these options: only then may one be found
  // by its content.
  bool HasSize(std::int64_t Size, const std::string& Options);
  // An archive catalogued with these bytes and options, wherever it stood.
  std::optional<TCataloguedArchive> FindByContent(const std::string& Sha256, const std::string& Options);
  // The archive Id now stands at File (moved, renamed or touched); what was catalogued there goes.
  void Moved(std::int64_t Id, const TArchiveFile& File);
  // The first copy of these bytes that another archive than the one at ArchivePath holds.
  std::optional<TFirstCopy> FirstCopy(const std::string& Sha256, const std::string& ArchivePath);
  // Replaces what was catalogued at the archive's path with it, whole or not at all; the pieces
  // that shared the old records' bytes share the new ones'. Gives the rows their ids.
  // Records (and moves) are committed together, those of a second at a time, then at
  // Commit or when the catalogue closes: a run stopped at any point leaves whole archives.
  void Record(TArchiveRow& Archive);
  void Commit();
  // Every archive with its faults and pieces, in path order; or only the one of that id. Without
  // pieces, the archives' rows and faults only.
  std::vector<TArchiveRow> Archives(std::optional<std::int64_t> Only = std::nullopt, bool WithPieces = true);
  // How many pieces of each kind the archive holds, by kind word.
  std::map<std::string, std::int64_t> PieceCounts(std::int64_t Archive);

private:
  // Opens the batch when none is, after committing one that is old enough.
  void OpenBatch();
  // Runs Change as one archive's whole change within the batch, which it opens when none is.
  template <typename F> void InBatch(F Change);

  std::unique_ptr<TDatabase> FDb;
  TUse FUse;
  std::unique_ptr<TTransaction> FBatch;  // what is recorded and not yet committed
  std::chrono::steady_clock::time_point FBatchBegan;
};

}  // namespace catalogue
