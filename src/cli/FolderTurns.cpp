#include "cli/FolderTurns.h"

namespace cli {

std::optional<TFolderTurns::TTurn> TFolderTurns::Next(std::optional<std::size_t> Done) {
  std::lock_guard<std::mutex> lock(FLock);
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
    const std::size_t i = FNext++;
    const auto [at, fresh] = FFolders.try_emplace(FPlan(i));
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
