// Adding in RebuildAll mode: the whole archive is rewritten through a work image, the new
// entry's local record behind all the others.
#include <algorithm>

#include "rtl/Streams.h"
#include "zip/LumZip.h"
#include "zip/LumZipPrepared.h"

namespace zip {

TLumZipEntriesEntry& TLumZipEntries::AddEntryRebuild(const std::string& ItemName, std::uint16_t Attributes,
                                                     double FileTime, rtl::TStream& Source) {
  FArchive.RequireOpen();
  const std::string name = StoredName(ItemName);
  CheckRoom({name}, std::max<std::int64_t>(0, Source.Size() - Source.Position()));
  ReplaceExisting(name);

  TLumZipEntriesEntry* added = nullptr;
  FArchive.RebuildThroughImage([&](rtl::TStream& Image) {
    const TPrepared p = Prepare(name, Attributes, FileTime, Source);
    const auto offset = static_cast<std::uint32_t>(Image.Position());
    added = &Append(p, offset);
    WriteLocal(Image, *added, p);
    FArchive.SetRebuiltLocalOffset(Count() - 1, offset);
  });

  // The directory in memory becomes that of the rebuilt archive; entries the rebuild left out
  // are gone from it too.
  const std::vector<std::uint32_t>& offsets = FOwner.NewLocalOffsets();
  for (int i = Count() - 1; i >= 0; --i) {
    if (offsets[static_cast<size_t>(i)] == DroppedEntry)
      Delete(i);
    else
      Items(i).CentralRecord.RelativeOffsetOfLocalHeader = offsets[static_cast<size_t>(i)];
  }
  FArchive.AdoptRebuiltDirectory();

  double stored = 0;
  if (!TryDosDateTimeToDateTime(added->CentralRecord.LastModFileTimeDate, stored)) stored = 0;
  Finish(*added, stored);
  return *added;
}

}  // namespace zip
