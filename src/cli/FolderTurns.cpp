#include "cli/FolderTurns.h"

#include <algorithm>

namespace cli {

TFolderTurns::TFolderTurns(std::size_t Count, std::size_t Ahead, TPrepare Prepare, TPlace Place)
    : FCount(Count), FAhead(std::max<std::size_t>(Ahead, 1)), FPrepare(std::move(Prepare)), FPlace(std::move(Place)) {}

std::optional<TFolderTurns::TTurn> TFolderTurns::Next(std::optional<std::size_t> Done) {
  std::unique_lock<std::mutex> lock(FLock);
  if (Done) {
    const auto ripped = FRipping.extract(*Done);
    const TFolders::iterator at = ripped.mapped();
    TFolder& folder = at->second;
    if (!folder.Waiting.empty()) {
      const std::size_t next = folder.Waiting.front();
      folder.Waiting.pop_front();
      FRipping.emplace(next, at);
      return TTurn{next, true};
    }
    folder.Owned = false;
    Forget(at);
  }
  while (FNext < FCount) {
    const auto prepared = FPrepared.find(FNext);
    if (prepared == FPrepared.end()) {
      if (FPreparing < std::min(FCount, FNext + FAhead))
        PrepareOne(lock);
      else
        FChanged.wait(lock);  // another worker prepares the next to place
      continue;
    }
    const std::exception_ptr failed = prepared->second;
    FPrepared.erase(prepared);
    const std::size_t i = FNext++;
    const auto [at, fresh] = FFolders.try_emplace(FPlace(i, failed));
    // The next may be prepared already, or the window open for more.
    FChanged.notify_all();
    TFolder& folder = at->second;
    ++folder.Unsettled;
    FUnsettled.emplace(i, at);
    if (folder.Owned) {
      folder.Waiting.push_back(i);
      continue;
    }
    folder.Owned = true;
    FRipping.emplace(i, at);
    // A folder still known has a rip of it not yet named.
    return TTurn{i, !fresh};
  }
  return std::nullopt;
}

void TFolderTurns::PrepareOne(std::unique_lock<std::mutex>& Lock) {
  const std::size_t i = FPreparing++;
  std::exception_ptr failed;
  Lock.unlock();
  try {
    FPrepare(i);
  } catch (...) {
    failed = std::current_exception();  // the archive's to report, when its place comes
  }
  Lock.lock();
  FPrepared.emplace(i, failed);
  FChanged.notify_all();
}

void TFolderTurns::Settled(std::size_t I) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto settled = FUnsettled.extract(I);
  if (settled.empty()) return;
  --settled.mapped()->second.Unsettled;
  Forget(settled.mapped());
}

void TFolderTurns::Forget(TFolders::iterator Folder) {
  if (!Folder->second.Owned && Folder->second.Unsettled == 0) FFolders.erase(Folder);
}

}  // namespace cli
