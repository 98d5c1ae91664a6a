#pragma once
// Files that appear under their names only whole: written as a file without a name (or, where
// the system makes none, under a temporary name) beside the target, put on the disk, then named.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "rtl/Streams.h"

namespace rtl {

// The temporary files that exist at the moment, so that an interrupt can remove them, and how
// many files without a name are held open. Any thread may add and remove.
class TPendingFiles {
public:
  TPendingFiles();
  void Add(const std::string& Path);
  void Remove(const std::string& Path);
  // For the end of the process: deletes every pending file and keeps the list locked, so that
  // no thread makes another one meanwhile.
  void DeleteAllAndHold();
  // One more file without a name may be held open: false when as many as the system allows are.
  bool TakeUnnamed();
  void ReleaseUnnamed();

private:
  std::mutex FLock;
  std::set<std::string> FPaths;
  std::size_t FUnnamed = 0, FUnnamedLimit;
};

// A stream on a new temporary file in the target's folder. Its errors name the target: the
// temporary file is the program's own business. Unless one of the commits succeeds, the temporary
// file is removed when the object goes.
class TWholeFile : public TStream {
public:
  // Pending, when given, knows the temporary file while it exists; only then is the file one
  // without a name, which nothing need remove.
  TWholeFile(std::string Target, TPendingFiles* Pending);
  ~TWholeFile() override;

  std::int32_t Read(void* Buffer, std::int32_t Count) override { return FFile->Read(Buffer, Count); }
  std::int32_t Write(const void* Buffer, std::int32_t Count) override { return FFile->Write(Buffer, Count); }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override { return FFile->Seek(Offset, Origin); }

  // Puts the bytes on the disk and gives the file the name Name, in the target's folder, only when
  // nothing stands there: false when the name is taken (by a file, a folder or a link), and the
  // file stays temporary, for another name.
  bool CommitNew(const std::string& Name);
  // The same under the target's name, replacing a regular file there; any other kind of file
  // (a folder, link, device, FIFO or socket) is refused with the create error.
  void CommitReplacing();

protected:
  TSystemFault Fault(TFileOperation Operation) const override;

private:
  friend class TWholeBatch;
  void Flush();
  // Closes the file, which has its name or is removed: Pending no longer knows it.
  void Done();
  std::string FTarget, FTemp;  // the temporary name is empty while the file has none
  TPendingFiles* FPending;
  std::unique_ptr<TFileStream> FFile;
  bool FCommitted = false;
};

// Whole files put on the disk together rather than one flush each: each is kept unflushed, open
// when it has no name and closed under its temporary name otherwise, and named only after Commit
// has put them all on the disk. The files not named go with the batch; Pending keeps knowing
// them until then.
class TWholeBatch {
public:
  explicit TWholeBatch(TPendingFiles* Pending) noexcept : FPending(Pending) {}
  ~TWholeBatch() { Clear(); }
  TWholeBatch(const TWholeBatch&) = delete;
  TWholeBatch& operator=(const TWholeBatch&) = delete;

  // Takes File's temporary file over; File, made with the batch's Pending, is done with. Returns
  // its index for Name.
  std::size_t Add(TWholeFile& File);
  std::size_t Size() const noexcept { return FFiles.size() - FNamed; }
  // Puts every file on the disk, raising the write error of one that could not be (named as its
  // target was). Then Name(I, ...) for each file I from 0, in the order they were added.
  void Commit() { PutOnDisk({this}); }
  // Commit for several batches at once, with one sync of each file system for them all. A batch
  // whose files are all on the disk already costs nothing more.
  static void PutOnDisk(const std::vector<TWholeBatch*>& Batches);
  // As TWholeFile::CommitNew, for the I-th file added.
  bool Name(std::size_t I, const std::string& Name);
  // Removes the files not named, and starts again empty.
  void Clear() noexcept;

private:
  struct TFile {
    std::string Target, Temp;
    std::unique_ptr<TFileStream> Unnamed;  // the open file when it has no name
    bool Named = false;
  };
  // Done with the file: Pending no longer knows it.
  void Forget(TFile& File) noexcept;
  TPendingFiles* FPending;
  std::vector<TFile> FFiles;
  std::size_t FNamed = 0;
  bool FOnDisk = false;  // every file added so far is on the disk
};

}  // namespace rtl
