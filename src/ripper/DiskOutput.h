#pragma once
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ripper/Naming.h"
#include "ripper/PieceOutput.h"
#include "ripper/PresentFiles.h"

#include "rtl/WholeFile.h"

namespace ripper {

// Pieces as files in category folders beside the source (omSourceFolder) or under a folder of
// the user's (omThisFolder). Folders are made as needed; no existing file is ever replaced.
// With SkipPresent, a piece found by its structure whose bytes a file of its folder already holds
// is not written again: that file stands for it (see Present).
class TDiskOutput : public TPieceOutput {
public:
  TDiskOutput(TOutputMode Mode, std::string SourcePath, std::string ThisFolder, std::string Base,
              bool SkipPresent = false);
  ~TDiskOutput() override { Clear(); }
  TDiskOutput(const TDiskOutput&) = delete;
  TDiskOutput& operator=(const TDiskOutput&) = delete;
  void Put(TMediaKind Kind, int Number, const TPiece& Where, const TPieceBytes& Piece) override;
  std::string PutCopy(const std::string& Folder, const std::string& Extension,
                      const std::vector<std::uint8_t>& Bytes) override;
  std::string PresentCopy(const std::string& Folder, const std::string& Extension) const override;
  // From now on each piece appears under its name only whole, and a dangling link at a name
  // takes it as a file would; Pending, when given, knows each temporary file. The pieces are put
  // on the disk together, every so many and at Commit, and named only then.
  void WriteWhole(rtl::TPendingFiles* Pending) {
    FWhole = true;
    FPending = Pending;
    for (TPart* part : {&FFilling, &FPutting}) part->Files = std::make_unique<rtl::TWholeBatch>(Pending);
  }
  // Puts the pieces not yet on the disk there and under their names. Written holds the names
  // planned for them until then; afterwards only the names they have, as when this fails.
  void Commit();
  // The part of Commit that costs: puts the pieces of every output given on the disk, with one
  // sync of each file system for them all, so that their commits only name them.
  static void PutOnDisk(const std::vector<TDiskOutput*>& Outputs);
  // The pieces waiting for the commit.
  std::size_t Unnamed() const noexcept { return FFilling.Pieces.size() + FPutting.Pieces.size(); }
  // Each planned name of Written that the pieces did not get in the end, and of their copies:
  // the name given instead (when another writer took the planned one meanwhile), or empty for a
  // piece or copy lost to a failure.
  const std::vector<std::pair<std::string, std::string>>& Renamed() const noexcept { return FRenamed; }

private:
  // Writes the piece into a temporary file, then gives it the first free name from Number up.
  void PutWhole(TMediaKind Kind, int Number, const std::string& Folder, TFolderState& State, const TPiece& Where,
                const TPieceBytes& Piece);
  // The kind's folder, and a piece's name in it.
  const std::string& KindFolder(TMediaKind Kind);
  std::string FileName(TMediaKind Kind, int Number);

  TOutputMode FMode;
  std::string FSourcePath, FThisFolder, FBase;
  bool FSkipPresent;
  bool FWhole = false;
  rtl::TPendingFiles* FPending = nullptr;
  // The pieces of the batch, by its order: what names them and their copies at the commit.
  struct TCopy {
    std::size_t File;  // in the batch
    std::string Folder, Extension, Planned;
  };
  struct TUnnamed {
    TMediaKind Kind;
    int Number;           // the piece's own, where its name's count starts
    TNumberLedger* Numbers;
    std::size_t Written;  // the index of its planned name in FWritten
    std::size_t File;     // in the batch
    std::optional<TCopy> Copy;
    const std::string* Folder;  // of its kind
  };
  // The names a piece and its copy got (the copy's empty when it lost its name).
  struct TGiven {
    std::string Name, Copy;
    bool CopyDone = false;
  };
  // Pieces written and not named yet: a full part goes on the disk and gets its names on a thread
  // of its own while the next one fills; what it got is taken once that one is full too, or at
  // the commit.
  struct TPart {
    std::unique_ptr<rtl::TWholeBatch> Files;
    std::vector<TUnnamed> Pieces;
    std::vector<TGiven> Given;
    std::exception_ptr Failure;  // that ended the naming
    std::thread Naming;
  };
  TPart FFilling, FPutting;
  // Puts the part's pieces on the disk (when not yet) and names them and their copies, on any
  // thread: it touches nothing of the output's but the part and its pieces' ledgers.
  void NameFiles(TPart& Part) noexcept;
  // NameFiles, or the end of its thread, then the names given become the written ones; raises the
  // failure that ended the naming.
  void Name(TPart& Part);
  // Names the piece at the first number from its own up where nothing stands in its way, nor in
  // its copy's; returns the name.
  std::string NamePiece(TPart& Part, const TUnnamed& Piece);
  // Empties both parts; the files not named go.
  void Clear() noexcept;
  std::map<const TNumberLedger*, TNumberLedger> FPlanned;  // each folder's count for the planned names
  std::vector<std::pair<std::string, std::string>> FRenamed;
  // The last piece put: its planned name while it waits for the commit.
  std::string FLast;
  bool FLastUnnamed = false;
  // What this output knows of each folder, so that a piece costs one file creation rather than
  // a look-up per number below its own. Files are only ever added, never taken away.
  std::map<std::string, TFolderState> FFolders;
  std::map<TMediaKind, std::string> FKindFolders;  // made once: a name costs its number only
};

}  // namespace ripper
