#include "rtl/WholeFile.h"

#include <random>

#include "rtl/FileSystem.h"
#include "rtl/Messages.h"
#include "rtl/Paths.h"
#include "rtl/SystemError.h"

namespace rtl {

TPendingFiles::TPendingFiles() : FUnnamedLimit(sys::UnnamedFilesLimit()) {}

void TPendingFiles::Add(const std::string& Path) {
  std::lock_guard<std::mutex> lock(FLock);
  FPaths.insert(Path);
}

void TPendingFiles::Remove(const std::string& Path) {
  std::lock_guard<std::mutex> lock(FLock);
  FPaths.erase(Path);
}

void TPendingFiles::DeleteAllAndHold() {
  FLock.lock();
  for (const std::string& path : FPaths) DeleteFile(path);
  FPaths.clear();
}

bool TPendingFiles::TakeUnnamed() {
  std::lock_guard<std::mutex> lock(FLock);
  if (FUnnamed >= FUnnamedLimit) return false;
  ++FUnnamed;
  return true;
}

void TPendingFiles::ReleaseUnnamed() {
  std::lock_guard<std::mutex> lock(FLock);
  --FUnnamed;
}

namespace {

// A hidden name of its own for every file, so that a file left by a killed run blocks no later
// one, and no listing of the folder shows it.
std::string TempName() {
  std::random_device random;
  return Format(".voxlet-%08x%08x.tmp", random(), random());
}

[[noreturn]] void CreateError(const std::string& Path, TFileOperation Operation, int Code) {
  throw EFCreateError(Format(msg::SFCreateError, Path.c_str()), {Operation, Path, Code});
}

// A free temporary name in Folder that Make(name) gives a file (false with the system's reason
// when it cannot); Pending knows it before it exists, so that an interrupt between the two leaves
// nothing behind. Failures are Target's.
template <typename TMake>
std::string TemporaryName(const std::string& Folder, const std::string& Target, TPendingFiles* Pending, TMake Make) {
  for (int attempt = 0;; ++attempt) {
    std::string temp = Folder + TempName();
    if (Pending) Pending->Add(temp);
    if (Make(temp)) return temp;
    const int error = LastSystemError();
    if (Pending) Pending->Remove(temp);
    if (ErrorKind(error) != TErrorKind::ekExists || attempt == 9) CreateError(Target, TFileOperation::foCreate, error);
  }
}

// Two paths of files in one folder, spelt alike.
bool SameFolder(const std::string& A, const std::string& B) {
  const std::size_t a = A.find_last_of("\\/"), b = B.find_last_of("\\/");
  return a == b && A.compare(0, a, B, 0, b) == 0;
}

// Gives the file the name Name only where nothing stands: false when it was taken.
bool NameNew(TFileStream* Unnamed, const std::string& Temp, const std::string& Name) {
  if (Unnamed ? sys::FileLinkNew(Unnamed->Handle(), Name) : MoveNew(Temp, Name)) return true;
  const int error = LastSystemError();
  if (ErrorKind(error) == TErrorKind::ekExists) return false;
  CreateError(Name, TFileOperation::foCreate, error);
}

}  // namespace

TWholeFile::TWholeFile(std::string Target, TPendingFiles* Pending) : FTarget(std::move(Target)), FPending(Pending) {
  const std::string folder = ExtractFilePath(FTarget);
  if (FPending && FPending->TakeUnnamed()) {
    const sys::THandle handle = sys::FileCreateUnnamed(folder);
    if (handle != sys::InvalidHandle) {
      FFile = std::make_unique<TFileStream>(handle, FTarget);
      return;
    }
    FPending->ReleaseUnnamed();  // a temporary name, or the reason why there can be none
  }
  FTemp = TemporaryName(folder, FTarget, FPending, [this](const std::string& Temp) {
    const sys::THandle handle = sys::FileCreateNew(Temp);
    if (handle == sys::InvalidHandle) return false;
    FFile = std::make_unique<TFileStream>(handle, FTarget);
    return true;
  });
}

TWholeFile::~TWholeFile() {
  if (FCommitted) return;
  FFile.reset();
  if (!FTemp.empty()) DeleteFile(FTemp);
  Done();
}

TSystemFault TWholeFile::Fault(TFileOperation Operation) const { return {Operation, FTarget, FFile ? FFile->LastError() : 0}; }

void TWholeFile::Flush() {
  if (FFile) FFile->Flush();
}

void TWholeFile::Done() {
  FFile.reset();
  FCommitted = true;
  if (!FPending) return;
  if (FTemp.empty())
    FPending->ReleaseUnnamed();
  else
    FPending->Remove(FTemp);
}

bool TWholeFile::CommitNew(const std::string& Name) {
  Flush();
  if (!FTemp.empty()) FFile.reset();  // a file is moved closed
  if (!NameNew(FTemp.empty() ? FFile.get() : nullptr, FTemp, Name)) return false;
  Done();
  return true;
}

void TWholeFile::CommitReplacing() {
  const TNodeKind there = NodeKind(FTarget);
  if (there != TNodeKind::nkNone && there != TNodeKind::nkFile) CreateError(FTarget, TFileOperation::foReplace, 0);
  Flush();
  if (FTemp.empty()) {
    // Only a name can take another's place.
    FTemp = TemporaryName(ExtractFilePath(FTarget), FTarget, FPending,
                          [this](const std::string& Temp) { return sys::FileLinkNew(FFile->Handle(), Temp); });
    FPending->ReleaseUnnamed();
  }
  FFile.reset();
  if (!MoveReplacing(FTemp, FTarget)) CreateError(FTarget, TFileOperation::foCreate, LastSystemError());
  Done();
}

std::size_t TWholeBatch::Add(TWholeFile& File) {
  TFile file{File.FTarget, File.FTemp, nullptr};
  // A file without a name is kept open: it would go with its handle.
  if (File.FTemp.empty()) file.Unnamed = std::move(File.FFile);
  File.FFile.reset();
  File.FCommitted = true;  // the batch has it now
  FFiles.push_back(std::move(file));
  FOnDisk = false;
  return FFiles.size() - 1;
}

void TWholeBatch::PutOnDisk(const std::vector<TWholeBatch*>& Batches) {
  std::vector<std::string> paths;
  std::vector<sys::THandle> handles;
  std::vector<bool> alike;
  std::vector<const TFile*> byPath, byHandle;
  for (const TWholeBatch* batch : Batches) {
    if (batch->FOnDisk) continue;
    for (const TFile& file : batch->FFiles) {
      if (file.Named) continue;
      if (file.Unnamed) {
        handles.push_back(file.Unnamed->Handle());
        alike.push_back(!byHandle.empty() && SameFolder(byHandle.back()->Target, file.Target));
        byHandle.push_back(&file);
      } else {
        paths.push_back(file.Temp);
        byPath.push_back(&file);
      }
    }
  }
  std::size_t failed = 0;
  const auto fail = [](const TFile* File) {
    throw EWriteError(msg::SWriteError, {TFileOperation::foWrite, File->Target, LastSystemError()});
  };
  if (!rtl::PutOnDisk(paths, failed)) fail(byPath[failed]);
  if (!sys::FilesOnDisk(handles, alike, failed)) fail(byHandle[failed]);
  for (TWholeBatch* batch : Batches) batch->FOnDisk = true;
}

bool TWholeBatch::Name(std::size_t I, const std::string& Name) {
  TFile& file = FFiles[I];
  if (!NameNew(file.Unnamed.get(), file.Temp, Name)) return false;
  Forget(file);
  ++FNamed;
  return true;
}

void TWholeBatch::Forget(TFile& File) noexcept {
  File.Named = true;
  const bool unnamed = File.Unnamed != nullptr;
  File.Unnamed.reset();
  if (!FPending) return;
  if (unnamed)
    FPending->ReleaseUnnamed();
  else
    FPending->Remove(File.Temp);
}

void TWholeBatch::Clear() noexcept {
  for (TFile& file : FFiles) {
    if (file.Named) continue;
    if (!file.Unnamed) DeleteFile(file.Temp);
    Forget(file);
  }
  FFiles.clear();
  FNamed = 0;
  FOnDisk = false;
}

}  // namespace rtl
