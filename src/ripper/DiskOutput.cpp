#include "ripper/DiskOutput.h"

#include <memory>
#include <optional>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Paths.h"
#include "rtl/SystemError.h"
#include "rtl/Streams.h"
#include "rtl/WholeFile.h"
#include "ripper/PieceWriter.h"

namespace ripper {

namespace {

// A file could not be made in Folder: the folder may have gone since it was made. When it cannot
// be made again, it is the reason, and the error names it under the file's message.
void MakeFolderAgain(const std::string& Folder, const rtl::EFCreateError& Error) {
  if (rtl::ForceDirectories(Folder)) return;
  const int error = rtl::LastSystemError();
  throw rtl::EFCreateError(Error.Message(), {rtl::TFileOperation::foCreate, Folder.substr(0, Folder.size() - 1), error});
}

// A copy is named after its piece, in its own folder.
std::string CopyName(const std::string& Folder, const std::string& Piece, const std::string& Extension) {
  return Folder + rtl::ExtractFileName(Piece) + Extension;
}

}  // namespace

TDiskOutput::TDiskOutput(TOutputMode Mode, std::string SourcePath, std::string ThisFolder, std::string Base,
                         bool SkipPresent)
    : FMode(Mode),
      FSourcePath(std::move(SourcePath)),
      FThisFolder(std::move(ThisFolder)),
      FBase(std::move(Base)),
      FSkipPresent(SkipPresent) {}

void TDiskOutput::Put(TMediaKind Kind, int Number, const TPiece& Where, const TPieceBytes& Piece) {
  const std::string& folder = KindFolder(Kind);
  const auto [state, fresh] = FFolders.try_emplace(folder);
  TNumberLedger& numbers = state->second.Numbers;
  std::optional<TPresentFiles>& present = state->second.Present;
  if (fresh) {
    // Only pieces written as they are can be known by their bytes.
    if (FSkipPresent && FScan == TScanMode::smExact) present.emplace(folder);
    // A folder that could not be made fails the file's creation below.
    rtl::ForceDirectories(folder);
  }
  if (present && Piece.Ok) {
    std::string there = present->Claim(Where, Piece);
    if (!there.empty()) {
      FLast = there;
      FLastUnnamed = false;
      FPresent.push_back(std::move(there));
      FLastLength = static_cast<std::int32_t>(Where.Before.size() + Piece.Length + Where.After.size());
      return;
    }
  }
  if (FWhole) {
    PutWhole(Kind, Number, folder, state->second, Where, Piece);
    return;
  }
  // The first free name from the piece's own number up: a name is taken when it exists. The file
  // is made new and never over an existing one, so the creation itself is the test; when the name
  // exists (from an earlier run, or another writer just took it) the count goes on.
  std::unique_ptr<rtl::TFileStream> file;
  bool folderRetried = false;
  for (int n = numbers.FirstFree(Number); !file;) {
    std::string name = FileName(Kind, n);
    try {
      file = std::make_unique<rtl::TFileStream>(name, rtl::fmCreateNew);
      numbers.Take(n);
      FLast = name;
      FLastUnnamed = false;
      FWritten.push_back(std::move(name));
    } catch (const rtl::EFCreateError& e) {
      // A dangling link holds the name too.
      if (rtl::ErrorKind(e.Fault().Code) == rtl::TErrorKind::ekExists || rtl::FileExists(name) ||
          rtl::DirectoryExists(name)) {
        numbers.Take(n);
        n = numbers.FirstFree(n + 1);
      } else if (folderRetried) {
        throw;
      } else {
        folderRetried = true;  // the folder may have gone since it was made
        MakeFolderAgain(folder, e);
      }
    }
  }
  // A piece that could not be read leaves an empty file under its name.
  FLastLength = Piece.Ok ? WritePieceFile(Kind, Where, Piece, *file, FScan) : 0;
}

std::string TDiskOutput::PresentCopy(const std::string& Folder, const std::string& Extension) const {
  const std::string folder = GameFolder(FMode, FSourcePath, FThisFolder, FBase) + Folder + "\\";
  const std::string name = CopyName(folder, FLast, Extension);
  return rtl::FileExists(name) ? name : std::string();
}

std::string TDiskOutput::PutCopy(const std::string& Folder, const std::string& Extension,
                                 const std::vector<std::uint8_t>& Bytes) {
  if (FLast.empty()) return {};  // no piece since the commit
  const std::string folder = GameFolder(FMode, FSourcePath, FThisFolder, FBase) + Folder + "\\";
  const std::string name = CopyName(folder, FLast, Extension);
  rtl::ForceDirectories(folder);
  const auto size = static_cast<std::int32_t>(Bytes.size());
  if (FLastUnnamed) {  // named with its piece at the commit
    rtl::TWholeFile file(name, FPending);
    file.WriteBuffer(Bytes.data(), size);
    FFilling.Pieces.back().Copy = TCopy{FFilling.Files->Add(file), folder, Extension, name};
    return name;
  }
  // The piece has its name: a file at its copy's is not its copy, and stays as it is.
  if (FWhole) {
    rtl::TWholeFile file(name, FPending);
    file.WriteBuffer(Bytes.data(), size);
    return file.CommitNew(name) ? name : std::string();
  }
  try {
    rtl::TFileStream file(name, rtl::fmCreateNew);
    file.WriteBuffer(Bytes.data(), size);
  } catch (const rtl::EFCreateError&) {
    if (rtl::NodeKind(name) == rtl::TNodeKind::nkNone) throw;
    return {};
  }
  return name;
}

void TDiskOutput::PutWhole(TMediaKind Kind, int Number, const std::string& Folder, TFolderState& State,
                           const TPiece& Where, const TPieceBytes& Piece) {
  // Enough to spare most of the syncs, few enough that the temporary files stay few; handed on
  // before a piece more rather than after the last, which its copy is still to join. The sync
  // takes about as long as writing the next part, so the two go on together.
  if (FFilling.Pieces.size() >= 4096) {
    Name(FPutting);
    std::swap(FFilling, FPutting);
    FPutting.Naming = std::thread([this] { NameFiles(FPutting); });
  }
  // The name it will have unless something stands in its way by the commit; the count is the
  // folder's own as the batch's earlier pieces will leave it. A name listed in the folder is
  // taken: planned there, the piece would be renamed at the commit, and the record of the present
  // piece of that name with it.
  TNumberLedger& numbers = State.Numbers;
  const auto planned = FPlanned.try_emplace(&numbers, numbers).first;
  int n = planned->second.FirstFree(Number);
  while (State.Present && State.Present->Listed(FileName(Kind, n))) {
    planned->second.Take(n);
    n = planned->second.FirstFree(n + 1);
  }
  planned->second.Take(n);
  std::string name = FileName(Kind, n);
  std::optional<rtl::TWholeFile> file;
  try {
    file.emplace(name, FPending);
  } catch (const rtl::EFCreateError& e) {
    MakeFolderAgain(Folder, e);
    file.emplace(name, FPending);
  }
  FLastLength = Piece.Ok ? WritePieceFile(Kind, Where, Piece, *file, FScan) : 0;
  FFilling.Pieces.push_back(
      {Kind, Number, &numbers, FWritten.size(), FFilling.Files->Add(*file), std::nullopt, &KindFolder(Kind)});
  FLast = name;
  FLastUnnamed = true;
  FWritten.push_back(std::move(name));
}

std::string TDiskOutput::NamePiece(TPart& Part, const TUnnamed& Piece) {
  for (int n = Piece.Numbers->FirstFree(Piece.Number);; n = Piece.Numbers->FirstFree(n + 1)) {
    Piece.Numbers->Take(n);
    std::string name = PieceFileName(*Piece.Folder, FBase, n, KindExtension(Piece.Kind));
    // The copy goes under its piece's name: a number whose copy's name is taken is no use.
    const auto& copy = Piece.Copy;
    if (copy && rtl::NodeKind(CopyName(copy->Folder, name, copy->Extension)) != rtl::TNodeKind::nkNone) continue;
    if (Part.Files->Name(Piece.File, name)) return name;
  }
}

void TDiskOutput::Commit() {
  if (Unnamed() == 0) return;
  Name(FPutting);
  Name(FFilling);
  Clear();
}

void TDiskOutput::NameFiles(TPart& Part) noexcept {
  try {
    Part.Files->Commit();
    // The name is taken at the last moment: whatever stands there by then (a file of another
    // writer's, a folder, a link) is never replaced, and the count goes on.
    for (const TUnnamed& piece : Part.Pieces) {
      TGiven& given = Part.Given.emplace_back(TGiven{NamePiece(Part, piece), {}, false});
      if (const auto& copy = piece.Copy) {
        given.Copy = CopyName(copy->Folder, given.Name, copy->Extension);
        // Taken in the moment since its piece was named: the piece goes without it.
        if (!Part.Files->Name(copy->File, given.Copy)) given.Copy.clear();
      }
      given.CopyDone = true;
    }
  } catch (...) {
    Part.Failure = std::current_exception();
  }
}

void TDiskOutput::Name(TPart& Part) {
  std::vector<TUnnamed>& pieces = Part.Pieces;
  if (Part.Naming.joinable())
    Part.Naming.join();
  else if (!pieces.empty())
    NameFiles(Part);
  for (std::size_t i = 0; i < Part.Given.size(); ++i) {
    const TGiven& given = Part.Given[i];
    std::string& planned = FWritten[pieces[i].Written];
    if (given.Name != planned) {
      FRenamed.emplace_back(planned, given.Name);
      planned = given.Name;
    }
    if (const auto& copy = pieces[i].Copy; copy && given.CopyDone && given.Copy != copy->Planned)
      FRenamed.emplace_back(copy->Planned, given.Copy);
  }
  if (Part.Failure) {
    // A piece named keeps its name; the copies from the failure on are lost, in this part and
    // the one filling after it.
    const bool named = !Part.Given.empty() && !Part.Given.back().CopyDone;  // and its copy not yet
    const std::size_t i = Part.Given.size() - (named ? 1 : 0);
    const std::size_t kept = pieces[i].Written + (named ? 1 : 0);
    for (std::size_t w = kept; w < FWritten.size(); ++w) FRenamed.emplace_back(FWritten[w], std::string());
    for (const TPart* part : {&FPutting, &FFilling})
      for (std::size_t u = part == &Part ? i : 0; u < part->Pieces.size(); ++u)
        if (part->Pieces[u].Copy) FRenamed.emplace_back(part->Pieces[u].Copy->Planned, std::string());
    FWritten.resize(kept);
    const std::exception_ptr failure = Part.Failure;
    Clear();
    std::rethrow_exception(failure);
  }
  pieces.clear();
  Part.Given.clear();
  Part.Files->Clear();
}

void TDiskOutput::Clear() noexcept {
  for (TPart* part : {&FPutting, &FFilling}) {
    if (part->Naming.joinable()) part->Naming.join();
    part->Pieces.clear();
    part->Given.clear();
    part->Failure = nullptr;
    if (part->Files) part->Files->Clear();
  }
  FPlanned.clear();
  FLastUnnamed = false;
  FLast.clear();
}

void TDiskOutput::PutOnDisk(const std::vector<TDiskOutput*>& Outputs) {
  std::vector<rtl::TWholeBatch*> batches;
  for (TDiskOutput* output : Outputs)
    if (output->FFilling.Files) batches.push_back(output->FFilling.Files.get());  // the other part's thread syncs it
  rtl::TWholeBatch::PutOnDisk(batches);
}

const std::string& TDiskOutput::KindFolder(TMediaKind Kind) {
  const auto [folder, fresh] = FKindFolders.try_emplace(Kind);
  if (fresh) folder->second = PieceFolder(FMode, FSourcePath, FThisFolder, FBase, Kind);
  return folder->second;
}

std::string TDiskOutput::FileName(TMediaKind Kind, int Number) {
  return PieceFileName(KindFolder(Kind), FBase, Number, KindExtension(Kind));
}

}  // namespace ripper
