// Adding from the file system: one disk file, or the walk of a folder.
#include "rtl/DateTime.h"
#include "rtl/FileSearch.h"
#include "rtl/FileSystem.h"
#include "rtl/Masks.h"
#include "rtl/Streams.h"
#include "rtl/Text.h"
#include "zip/LumZip.h"

namespace zip {

std::string StripRootFolder(const std::string& Path, const std::string& RootFolder) {
  if (RootFolder.empty()) return Path;
  if (rtl::AnsiLowerCase(Path).compare(0, RootFolder.size(), rtl::AnsiLowerCase(RootFolder)) != 0) return Path;
  std::string rest = Path.substr(RootFolder.size());
  if (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
  return rest;
}

TLumZipEntriesEntry* TLumZipEntries::AddFile(const std::string& DiskFileName, const std::string& ItemName) {
  FArchive.RequireOpenForAppend();
  rtl::TFileInfo info;
  if (!rtl::FindFile(DiskFileName, info)) return nullptr;
  rtl::TFileStream file(DiskFileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  file.SetPosition(0);
  // The time as the archive keeps it: whole even seconds.
  double time = info.Time;
  if (!TryDosDateTimeToDateTime(rtl::DateTimeToDosDateTime(info.Time), time)) time = info.Time;
  return &AddEntry(ItemName, static_cast<std::uint16_t>(info.Attr & 0xFFFF), time, file);
}

bool TLumZipEntries::AddFolder(const std::string& FolderName, const std::string& RootFolder,
                               const std::string& WildCard, bool WithSubFolders) {
  FArchive.RequireOpenForAppend();
  // One notification for the whole walk, whichever way it ends.
  FOwner.NotifyPaused = true;
  try {
    ScanFolder(FolderName, RootFolder, WildCard, WithSubFolders);
  } catch (...) {
    FOwner.NotifyPaused = false;
    FOwner.DoChange(&FOwner, zcAdded);
    throw;
  }
  FOwner.NotifyPaused = false;
  FOwner.DoChange(&FOwner, zcAdded);
  return true;
}

bool TLumZipEntries::ScanFolder(const std::string& FolderName, const std::string& RootFolder,
                                const std::string& WildCard, bool WithSubFolders) {
  const bool folders = FOwner.StoreFolders() && FOwner.StoreRelativePath();
  rtl::TFileSearch search;
  for (bool more = search.FindFirst(FolderName + "\\*.*", rtl::faAnyFile); more; more = search.FindNext()) {
    const rtl::TFileInfo record = search.Current();
    const auto attributes = static_cast<std::uint16_t>(record.Attr & 0xFFFF);
    if (!(record.Attr & rtl::faDirectory)) {
      // The mask is matched against the whole path, not just the name.
      const std::string full = FolderName + "\\" + record.Name;
      if (rtl::MatchesMask(full, WildCard)) AddFile(full, StripRootFolder(full, RootFolder));
    } else if (record.Name == ".") {
      AddFolderEntries(StripRootFolder(FolderName + "\\", RootFolder), attributes, record.Time);
    } else if (record.Name != "..") {
      const std::string full = FolderName + "\\" + record.Name;
      if (folders) AddFolderEntries(StripRootFolder(full + "\\", RootFolder), attributes, record.Time);
      if (WithSubFolders) ScanFolder(full, RootFolder, WildCard, WithSubFolders);
    }
  }
  return true;
}

}  // namespace zip
