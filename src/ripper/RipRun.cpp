#include "ripper/RipRun.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/Streams.h"
#include "ripper/DiskOutput.h"
#include "ripper/ExactScan.h"
#include "ripper/PieceCopier.h"
#include "ripper/PieceFacts.h"
#include "ripper/PieceWriter.h"
#include "ripper/ScanSources.h"
#include "ripper/Scanner.h"
#include "ripper/ZipOutput.h"
#include "zip/LumZip.h"
#include "zip/LzmaAlone.h"

namespace ripper {

namespace {

// One rip's walk through an archive and everything found inside its entries. The bounds hold
// for every level together: the pieces of all of them, the inflated bytes of all of them.
struct TWalk {
  TKindSet Kinds;
  TScanMode Scan;
  TPieceOutput& Output;
  std::vector<TEntryDamage>* Damaged;
  std::vector<TPieceRecord>* Records;
  TPieceCopier* Copier;
  std::vector<std::string>* Copies;
  const TRipLimits& Bounds;
  std::vector<TLimitHit>* Hits;
  TSourceLimits Limits;
  std::int64_t Total = 0;   // the inflated bytes of the entries admitted and the streams decoded
  std::int64_t Inside = 0;  // the bytes decoded or extracted inside entries so far
  bool Full = false;        // a piece past Bounds.Pieces, or past what the output holds, was met
  bool Stopped = false;     // the archive's total was reached
  TKindCounts Count{};
  bool Hash = false;  // each record gets its piece's SHA-256

  // The pieces kept so far; one already there from an earlier run counts as written.
  std::int64_t Kept() const { return static_cast<std::int64_t>(Output.Written().size() + Output.Present().size()); }
  // How many more pieces of the kind may be written, within the bound and what the output holds;
  // SIZE_MAX without a bound (the window's runs, which keep their own way at a full archive).
  std::size_t Room(TMediaKind Kind) const {
    if (!Bounds.Pieces) return SIZE_MAX;
    return std::min(Output.Room(Kind), Kept() < Bounds.Pieces ? static_cast<std::size_t>(Bounds.Pieces - Kept()) : 0);
  }
  bool Done() const { return Full || Stopped; }
  void Hit(TLimitKind Kind, const std::string& Entry, std::int64_t Limit, std::int64_t Value) {
    if (Hits) Hits->push_back({Kind, Entry, Limit, Value});
  }
};

// Hands on the pieces of Kind that start in Part, with offsets in Part's own bytes, numbered from
// 1, up to the room there is; returns how many it handed on.
// The records of pieces and copies that did not get their planned names take the ones they got;
// those of pieces that got none go, and copies that got none are no longer theirs.
void FollowNames(TRipSummary& Summary, const TDiskOutput& Disk) {
  if (Disk.Renamed().empty()) return;
  const std::map<std::string, std::string> renamed(Disk.Renamed().begin(), Disk.Renamed().end());
  const auto follow = [&](std::string& Name) {
    const auto it = renamed.find(Name);
    if (it != renamed.end()) Name = it->second;
    return Name.empty();
  };
  std::erase_if(Summary.Records, [&](TPieceRecord& R) {
    follow(R.Copy);
    return follow(R.Path);
  });
  std::erase_if(Summary.Copies, follow);
}

// The summary's names are the ones the pieces have on the disk.
void TakeNames(TRipSummary& Summary, const TDiskOutput& Disk) {
  FollowNames(Summary, Disk);
  Summary.Written = Disk.Written();
  Summary.Present = Disk.Present();
}

int PutPieces(TWalk& W, rtl::TMemoryStream& Bytes, const TSourcePart& Part, TMediaKind Kind, const TPieceList& Pieces) {
  for (size_t i = 0; i < Pieces.size(); ++i) {
    if (W.Room(Kind) == 0) {
      W.Full = true;
      const bool bound = W.Kept() >= W.Bounds.Pieces;
      W.Hit(bound ? TLimitKind::lkPieces : TLimitKind::lkArchiveEntries, Part.Name, bound ? W.Bounds.Pieces : 0xFFFF,
            W.Kept());
      return static_cast<int>(i);
    }
    const size_t written = W.Output.Written().size(), present = W.Output.Present().size();
    const TPieceBytes bytes = ReadPiece(Bytes, Pieces[i]);
    TPiece where = Pieces[i];  // in Part's own bytes
    where.Offset = static_cast<std::int32_t>(where.Offset - Part.Start);
    W.Output.Put(Kind, static_cast<int>(i) + 1, where, bytes);
    if (!W.Records && !W.Copier) continue;
    const std::string* path = W.Output.Written().size() != written   ? &W.Output.Written().back()
                              : W.Output.Present().size() != present ? &W.Output.Present().back()
                                                                     : nullptr;
    if (!path) continue;
    // The facts come from the bytes while they are at hand, so that nothing reads them again.
    const TPieceFacts facts = bytes.Ok ? ReadPieceFacts(Kind, bytes.Data, bytes.Length) : TPieceFacts{};
    TPieceRecord record{Kind, Part.Name, where.Offset, W.Output.LastLength(), *path, facts.Width, facts.Height,
                        facts.DurationMs};
    record.Rebuilt = where.Rebuilt();
    record.Damaged = where.Damaged;
    if (W.Hash) record.Sha256 = WrittenSha256(Kind, where, bytes, W.Scan);
    // The copier takes the file's bytes, which a rebuilt piece's are not.
    if (W.Copier && bytes.Ok && !record.Rebuilt) {
      // A piece found present may have its copy too: that one is kept, and none made.
      if (W.Output.Written().size() == written)
        record.Copy = W.Output.PresentCopy(W.Copier->Folder(), W.Copier->Extension());
      const std::vector<std::uint8_t> copy = W.Copier->Copy(record, bytes.Data, record.Length, !record.Copy.empty());
      if (!copy.empty()) record.Copy = W.Output.PutCopy(W.Copier->Folder(), W.Copier->Extension(), copy);
      if (!record.Copy.empty() && W.Copies) W.Copies->push_back(record.Copy);
    }
    if (W.Records) W.Records->push_back(std::move(record));
  }
  return static_cast<int>(Pieces.size());
}

std::int32_t ScanSize(rtl::TMemoryStream& Bytes) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(Bytes.Size(), std::numeric_limits<std::int32_t>::max()));
}

void RipSignatures(TWalk& W, rtl::TMemoryStream& Entry, const TSourcePart& Part) {
  const std::int32_t size = ScanSize(Entry);
  W.Output.BeginEntry(Part.Name);
  for (TMediaKind kind : AllMediaKinds) {
    if (!W.Kinds.Contains(kind) || W.Full) continue;
    // One offset past the room tells that there is a piece too many, without holding them all.
    const std::size_t room = W.Room(kind);
    const TPieceList pieces =
        CutPieces(FindSignatures(Entry, size, KindSignature(kind), room == SIZE_MAX ? room : room + 1), size);
    W.Count.Pieces[kind] += PutPieces(W, Entry, Part, kind, pieces);
  }
}

void RipArchive(zip::TLumZip& Engine, TWalk& W, const std::string& Prefix, int Depth);

// An archive found inside an entry, open on its own copy of the bytes.
struct TNestedZip {
  TEmbeddedZip Where;
  std::unique_ptr<rtl::TMemoryStream> Bytes = std::make_unique<rtl::TMemoryStream>();
  std::unique_ptr<zip::TLumZip> Engine = std::make_unique<zip::TLumZip>();
};

std::vector<TNestedZip> OpenNestedZips(const std::uint8_t* Data, std::size_t Size) {
  std::vector<TNestedZip> opened;
  for (const TEmbeddedZip& where : FindEmbeddedZips(Data, Size)) {
    TNestedZip z{where};
    z.Bytes->WriteBuffer(Data + where.Start, static_cast<std::int32_t>(where.End - where.Start));
    try {
      z.Engine->Open(*z.Bytes);
    } catch (const rtl::Exception&) {
      continue;  // what looked like an archive is not one; its bytes are scanned as they are
    }
    if (z.Engine->Active()) opened.push_back(std::move(z));
  }
  return opened;
}

// What an entry's bytes (or those of a series joined, or of a stream found inside) hold: the
// pieces of every kind, each handed on under the part it starts in; then, in the order they
// lie, the archives and LZMA streams inside, down to the depth and within the sizes allowed.
void ScanStream(TWalk& W, rtl::TMemoryStream& Bytes, const TSourceParts& Parts, int Depth) {
  const std::int32_t size = ScanSize(Bytes);
  const std::uint8_t* data = Bytes.Memory();
  const bool inside = Depth < W.Limits.Depth && W.Inside < W.Limits.Total;
  // The pieces in an archive's bytes are its members', ripped with their own names.
  std::vector<TNestedZip> nested = inside ? OpenNestedZips(data, static_cast<std::size_t>(size)) : std::vector<TNestedZip>{};
  const auto inNested = [&](const TPiece& P) {
    return std::any_of(nested.begin(), nested.end(),
                       [&](const TNestedZip& z) { return P.Offset >= z.Where.Start && P.Offset + P.Length <= z.Where.End; });
  };
  std::array<TPieceList, MediaKindCount> found;
  for (TMediaKind kind : ExactMediaKinds) {
    if (!W.Kinds.Contains(kind)) continue;
    if (W.Full) break;
    TExactScan scan = ScanExact(kind, data, size);
    std::erase_if(scan.Pieces, inNested);
    W.Count.Rejected[kind] += scan.Rejected;
    W.Count.Truncated[kind] += scan.Truncated;
    for (const TCandidate& c : scan.Candidates) {
      const TSourcePart& part = PartAt(Parts, c.Offset);
      W.Count.Candidates.push_back({kind, part.Name, static_cast<std::int32_t>(c.Offset - part.Start), c.Truncated, c.Reason});
    }
    found[kind] = std::move(scan.Pieces);
  }
  for (size_t p = 0; p < Parts.size() && !W.Full; ++p) {
    const std::int64_t end = p + 1 < Parts.size() ? Parts[p + 1].Start : size;
    W.Output.BeginEntry(Parts[p].Name);
    for (TMediaKind kind : ExactMediaKinds) {
      TPieceList mine;
      for (const TPiece& piece : found[kind])
        if (piece.Offset >= Parts[p].Start && piece.Offset < end) mine.push_back(piece);
      W.Count.Pieces[kind] += PutPieces(W, Bytes, Parts[p], kind, mine);
    }
  }
  if (!inside) return;
  rtl::TMemoryStream decoded;
  const auto length = static_cast<std::size_t>(size);
  auto next = nested.begin();
  for (std::size_t at = 0; at < length && !W.Done();) {
    const std::size_t stop = next == nested.end() ? length : static_cast<std::size_t>(next->Where.Start);
    // A stream is bounded as an entry is, and its bytes count in the archive's total.
    const std::int64_t own = std::min(W.Limits.Stream, W.Limits.Total - W.Inside);
    const std::int64_t entry = W.Bounds.EntrySize ? W.Bounds.EntrySize : own;
    const std::int64_t archive = W.Bounds.ArchiveSize ? W.Bounds.ArchiveSize - W.Total : own;
    const std::int64_t room = std::min({own, entry, archive});
    const std::size_t lzma = room > 0 ? FindLzmaHeader(data, stop, at, static_cast<std::uint64_t>(room)) : stop;
    if (lzma < stop) {
      const zip::TLzmaDecoded d = zip::DecodeLzmaAlone(data + lzma, length - lzma, static_cast<std::uint64_t>(room), decoded);
      W.Inside += static_cast<std::int64_t>(d.Produced);  // a decoy's work counts too
      at = lzma + (d.Whole ? d.Consumed : 1);
      const TSourcePart& part = PartAt(Parts, static_cast<std::int64_t>(lzma));
      const std::string name = StreamName(part.Name, static_cast<std::int64_t>(lzma) - part.Start);
      if (!d.Whole) {
        const auto produced = static_cast<std::int64_t>(d.Produced);
        if (produced > room && room == archive && W.Bounds.ArchiveSize) {
          W.Hit(TLimitKind::lkArchiveSize, name, W.Bounds.ArchiveSize, W.Total + produced);
          W.Stopped = true;
        } else if (produced > room && room == entry && W.Bounds.EntrySize) {
          W.Hit(TLimitKind::lkEntrySize, name, W.Bounds.EntrySize, produced);
        }
        continue;
      }
      W.Total += static_cast<std::int64_t>(decoded.Size());
      ScanStream(W, decoded, {{name, 0}}, Depth + 1);
      continue;
    }
    if (next == nested.end()) break;
    const TSourcePart& part = PartAt(Parts, next->Where.Start);
    RipArchive(*next->Engine, W, MemberPrefix(part.Name, next->Where.Start - part.Start), Depth + 1);
    at = static_cast<std::size_t>(next->Where.End);
    ++next;
  }
}

// Extracts an entry, its damage named with the path of the archive it lies in.
void ExtractIn(TWalk& W, zip::TLumZipEntriesEntry& Entry, rtl::TMemoryStream& Bytes, const std::string& Prefix) {
  const size_t damaged = W.Damaged ? W.Damaged->size() : 0;
  ExtractEntry(Entry, Bytes, W.Damaged);
  if (W.Damaged && W.Damaged->size() > damaged) W.Damaged->back().Entry.insert(0, Prefix);
}

// The gate's word on an entry; what it names (a bound met, damage), named with the entry's path.
TEntryGate::TPass Admit(TWalk& W, TEntryGate& Gate, const zip::TLumZipEntriesEntry& Entry, const std::string& Prefix) {
  const size_t hits = W.Hits ? W.Hits->size() : 0, damaged = W.Damaged ? W.Damaged->size() : 0;
  const TEntryGate::TPass pass = Gate.Admit(Entry);
  if (W.Hits)
    for (size_t i = hits; i < W.Hits->size(); ++i) (*W.Hits)[i].Entry.insert(0, Prefix);
  if (W.Damaged)
    for (size_t i = damaged; i < W.Damaged->size(); ++i) (*W.Damaged)[i].Entry.insert(0, Prefix);
  if (pass == TEntryGate::TPass::psStop) W.Stopped = true;
  return pass;
}

// Every entry in directory order; by structure, the entries of a series as one stream where the
// first of them stands in the directory.
void RipArchive(zip::TLumZip& Engine, TWalk& W, const std::string& Prefix, int Depth) {
  const int count = Engine.Entries().Count();
  std::vector<std::vector<int>> series;
  std::vector<int> seriesOf(static_cast<size_t>(count), -1);
  if (W.Scan == TScanMode::smExact) {
    std::vector<std::string> names;
    std::vector<std::int64_t> sizes;
    for (int i = 0; i < count; ++i) {
      names.push_back(Engine.Entries()[i].CentralRecord.FileName);
      sizes.push_back(Engine.Entries()[i].CentralRecord.UncompressedSize);
    }
    series = FindSeries(names, sizes);
    for (size_t s = 0; s < series.size(); ++s)
      for (int i : series[s]) seriesOf[static_cast<size_t>(i)] = static_cast<int>(s);
  }
  TEntryGate gate(W.Bounds, W.Hits, W.Damaged, &W.Total);  // each archive's own records, one total
  rtl::TMemoryStream bytes, part;  // kept for the whole archive; they keep their memory between entries
  for (int i = 0; i < count && !W.Done(); ++i) {
    TSourceParts parts;
    const int s = seriesOf[static_cast<size_t>(i)];
    if (s < 0) {
      zip::TLumZipEntriesEntry& item = Engine.Entries()[i];
      if (Admit(W, gate, item, Prefix) != TEntryGate::TPass::psExtract) continue;
      ExtractIn(W, item, bytes, Prefix);
      parts.push_back({Prefix + item.CentralRecord.FileName, 0});
    } else {
      const std::vector<int>& members = series[static_cast<size_t>(s)];
      if (i != *std::min_element(members.begin(), members.end())) continue;
      bytes.SetSize(0);
      for (int m : members) {
        zip::TLumZipEntriesEntry& item = Engine.Entries()[m];
        if (Admit(W, gate, item, Prefix) != TEntryGate::TPass::psExtract) continue;
        ExtractIn(W, item, part, Prefix);
        parts.push_back({Prefix + item.CentralRecord.FileName, bytes.Size()});
        bytes.WriteBuffer(part.Memory(), static_cast<std::int32_t>(part.Size()));
      }
      if (parts.empty()) continue;
    }
    if (Depth > 0) W.Inside += bytes.Size();
    bytes.SetPosition(0);
    if (W.Scan == TScanMode::smSignature)
      RipSignatures(W, bytes, parts.front());
    else
      ScanStream(W, bytes, parts, Depth);
  }
}

}  // namespace

std::optional<TEntryDamage> EntryDamage(const zip::TLumZipEntriesEntry& Entry, const zip::TExtractCheck& Check) {
  const zip::TCentralDirectoryFile& c = Entry.CentralRecord;
  TEntryDamage d;
  d.Entry = c.FileName;
  switch (Check.Fault) {
    case zip::TExtractFault::xfNone: return std::nullopt;
    case zip::TExtractFault::xfCrcMismatch:
      d.Fault = TEntryFault::efCrcMismatch;
      d.Detail = rtl::Format("the bytes give %.8x, the record says %.8x", Check.Crc32, c.Crc32);
      break;
    case zip::TExtractFault::xfShortData:
      d.Fault = TEntryFault::efShortData;
      d.Detail = std::to_string(Check.Produced) + " of " + std::to_string(c.UncompressedSize) + " bytes";
      break;
    case zip::TExtractFault::xfLocalHeaderMissing:
      d.Fault = TEntryFault::efLocalHeaderMissing;
      d.Detail = "none at offset " + std::to_string(c.RelativeOffsetOfLocalHeader);
      break;
    case zip::TExtractFault::xfUnsupportedMethod:
      d.Fault = TEntryFault::efUnsupportedMethod;
      d.Detail = Entry.Encrypted ? "encrypted" : "method " + std::to_string(c.CompressionMethod);
      break;
    case zip::TExtractFault::xfBadData:
      d.Fault = TEntryFault::efBadData;
      d.Detail = Check.Detail;
      break;
  }
  return d;
}

void ExtractEntry(zip::TLumZipEntriesEntry& Entry, rtl::TMemoryStream& Bytes, std::vector<TEntryDamage>* Damaged) {
  Bytes.SetSize(0);
  zip::TExtractCheck check;
  try {
    Entry.ExtractToStream(Bytes, check);
  } catch (...) {
    // Only a fault of the entry itself is passed over; anything else still ends the scan.
    if (!Damaged || check.Fault == zip::TExtractFault::xfNone) throw;
  }
  if (Damaged)
    if (auto damage = EntryDamage(Entry, check)) Damaged->push_back(std::move(*damage));
}

std::optional<TEntryDamage> LocalHeaderDamage(const zip::TLumZipEntriesEntry& Entry) {
  const zip::TLocalFile& l = Entry.LocalRecord;
  const zip::TCentralDirectoryFile& c = Entry.CentralRecord;
  if (l.LocalFileHeaderSignature != zip::LocalFileSignature) return std::nullopt;  // missing: damage of its own
  // A header with flag bit 3 was read with the central record's CRC and sizes.
  std::string what;
  const auto differ = [&what](const char* Field, std::int64_t Local, std::int64_t Central) {
    if (Local != Central)
      what += (what.empty() ? "" : ", ") + std::string(Field) + " " + std::to_string(Local) + " against " +
              std::to_string(Central);
  };
  differ("method", l.CompressionMethod, c.CompressionMethod);
  differ("CRC-32", l.Crc32, c.Crc32);
  differ("compressed size", l.CompressedSize, c.CompressedSize);
  differ("size", l.UncompressedSize, c.UncompressedSize);
  if (l.FileName != c.FileName) what += (what.empty() ? "" : ", ") + std::string("name '") + l.FileName + "'";
  if (what.empty()) return std::nullopt;
  return TEntryDamage{c.FileName, TEntryFault::efLocalHeaderDiffers, what};
}

std::string DamageText(const TEntryDamage& Damage) {
  static constexpr const char* Words[] = {"CRC-32 mismatch",     "data shorter than the size",
                                          "local header missing", "cannot be extracted",
                                          "corrupt compressed data", "its local header belongs to another entry",
                                          "its local header disagrees with its central record"};
  std::string s = Words[static_cast<int>(Damage.Fault)];
  if (!Damage.Detail.empty()) s += " (" + Damage.Detail + ")";
  return s;
}

TKindCounts RipEntries(zip::TLumZip& Engine, TKindSet Kinds, TPieceOutput& Output, TScanMode Scan,
                       std::vector<TEntryDamage>* Damaged, std::vector<TPieceRecord>* Records, TPieceCopier* Copier,
                       std::vector<std::string>* Copies, const TRipLimits& Limits, std::vector<TLimitHit>* Hits,
                       bool HashPieces) {
  TWalk walk{Kinds, Scan, Output, Damaged, Records, Copier, Copies, Limits, Hits, TSourceLimits{}};
  walk.Hash = HashPieces;
  Output.SetScanMode(Scan);
  RipArchive(Engine, walk, "", 0);
  return walk.Count;
}

void CommitRun(TDiskOutput& Output, TRipSummary& Summary) {
  try {
    Output.Commit();
  } catch (...) {
    TakeNames(Summary, Output);
    throw;
  }
  TakeNames(Summary, Output);
}

void RipRun(const TRipRequest& Request, zip::TLumZip& Engine, TRipFrontEnd& FrontEnd, TRipSummary* Summary) {
  TRipSummary local;
  TRipSummary& summary = Summary ? *Summary : local;
  summary = TRipSummary{};
  auto [vendor, name, version] = OfferedNames(Engine, Request.SourcePath, Request.Limits.ManifestSize, &summary.LimitHits);
  if (!FrontEnd.ConfirmNames(vendor, name, version)) {
    summary.Cancelled = true;
    return;
  }
  const std::string base = BaseName(vendor, name, version, Request.NamelessBase);
  summary.BaseName = base;
  summary.Vendor = vendor;
  summary.Name = name;
  summary.Version = version;

  const bool toZip = Request.Mode == TOutputMode::omZipFile;
  std::unique_ptr<TZipOutput> zipOutput;
  if (toZip) zipOutput = std::make_unique<TZipOutput>(base, Request.Pending, Request.Utf8Names);
  Engine.Open(Request.SourcePath);

  std::string target;
  std::unique_ptr<TDiskOutput> diskOutput;
  if (toZip) {
    if (!FrontEnd.ChooseZipFile(base, target)) {
      Engine.Close();
      summary.Cancelled = true;
      return;
    }
    zipOutput->Begin();
  } else {
    diskOutput =
        std::make_unique<TDiskOutput>(Request.Mode, Request.SourcePath, Request.OutputFolder, base, Request.SkipPresent);
    if (Request.WholeFiles) diskOutput->WriteWhole(Request.Pending);
  }
  TPieceOutput& output = toZip ? static_cast<TPieceOutput&>(*zipOutput) : *diskOutput;
  try {
    const TKindCounts counts = RipEntries(Engine, Request.Kinds, output, Request.Scan,
                                          Request.ReportDamage ? &summary.Damaged : nullptr,
                                          Request.KeepRecords ? &summary.Records : nullptr, Request.Copier,
                                          &summary.Copies, Request.Limits, &summary.LimitHits, Request.HashPieces);
    summary.Pieces = counts.Pieces;
    summary.Rejected = counts.Rejected;
    summary.Truncated = counts.Truncated;
    summary.Candidates = counts.Candidates;
    if (diskOutput && !Request.Unsynced) diskOutput->Commit();
  } catch (...) {
    if (!toZip) {  // what was written stays, and is reported
      try {
        diskOutput->Commit();
      } catch (...) {  // the first failure is the one reported
      }
      TakeNames(summary, *diskOutput);
    }
    throw;
  }
  Engine.Close();
  if (diskOutput && Request.Unsynced) {
    *Request.Unsynced = std::move(diskOutput);
    return;
  }
  if (diskOutput) TakeNames(summary, *diskOutput);
  else {
    summary.Written = output.Written();
    summary.Present = output.Present();
  }
  if (toZip) {
    zipOutput->Save(target);
    summary.Archive = target;
  }
}

}  // namespace ripper
