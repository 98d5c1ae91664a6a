#include "cli/Limits.h"

#include <ostream>

#include "cli/Counted.h"
#include "cli/Json.h"
#include "cli/Unicode.h"

namespace cli {

namespace {

constexpr const char* LimitWords[] = {"entry-size",    "scan-reach",     "archive-size",
                                      "pieces",        "manifest-size", "archive-entries"};

}  // namespace

std::optional<std::int64_t> ParseSize(const std::string& Text) {
  std::size_t digits = 0;
  while (digits < Text.size() && Text[digits] >= '0' && Text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 15 || Text.size() > digits + 1) return std::nullopt;
  int shift = 0;
  if (Text.size() > digits) {
    switch (Text[digits]) {
      case 'k': case 'K': shift = 10; break;
      case 'm': case 'M': shift = 20; break;
      case 'g': case 'G': shift = 30; break;
      case 't': case 'T': shift = 40; break;
      default: return std::nullopt;
    }
  }
  const std::int64_t n = std::stoll(Text.substr(0, digits));
  if (n < 1 || n > (INT64_MAX >> shift)) return std::nullopt;
  return n << shift;
}

std::string SizeText(std::int64_t Bytes) {
  static constexpr const char* Units[] = {"TiB", "GiB", "MiB", "KiB"};
  for (int i = 0; i < 4; ++i) {
    const int shift = 40 - 10 * i;
    if (Bytes > 0 && Bytes % (std::int64_t{1} << shift) == 0) return std::to_string(Bytes >> shift) + " " + Units[i];
  }
  return Counted(Bytes, "byte", "bytes");
}

std::string LimitText(const ripper::TLimitHit& Hit) {
  const std::string value = std::to_string(Hit.Value);
  switch (Hit.Kind) {
    case ripper::TLimitKind::lkEntrySize:
      return value + " bytes inflated, over the limit of " + SizeText(Hit.Limit) +
             " an entry (--max-entry-size); passed over";
    case ripper::TLimitKind::lkScanReach:
      return value + " bytes inflated, more than the 2 GiB an entry can be scanned in; passed over";
    case ripper::TLimitKind::lkArchiveSize:
      return "the entries up to here inflate to " + value + " bytes, over the limit of " + SizeText(Hit.Limit) +
             " an archive (--max-archive-size); this entry and those after it are passed over";
    case ripper::TLimitKind::lkPieces:
      return "more pieces than the limit of " + std::to_string(Hit.Limit) + " a game (--max-pieces); the first " +
             value + (Hit.Value == 1 ? " is" : " are") + " kept, no more";
    case ripper::TLimitKind::lkArchiveEntries:
      return "more pieces than the new archive holds (" + std::to_string(Hit.Limit) +
             " entries, its folders included); the first " + value + " are in it, no more";
    case ripper::TLimitKind::lkManifestSize:
      return value + " bytes, over the limit of " + SizeText(Hit.Limit) + " a manifest; its names are not read";
  }
  return {};
}

bool ReportLimits(const std::string& Source, const std::vector<ripper::TLimitHit>& Hits, std::ostream& Err) {
  for (const ripper::TLimitHit& h : Hits) Err << ShownPath(Source) << ": " << ShownName(h.Entry) << ": " << LimitText(h) << '\n';
  return !Hits.empty();
}

std::string JsonLimits(const std::vector<ripper::TLimitHit>& Hits) {
  std::string s = "[";
  for (size_t i = 0; i < Hits.size(); ++i)
    s += std::string(i ? "," : "") + "{" + JsonName("entry", Hits[i].Entry) + ",\"limit\":\"" +
         LimitWords[static_cast<int>(Hits[i].Kind)] + "\",\"bound\":" + std::to_string(Hits[i].Limit) +
         ",\"reason\":" + JsonString(LimitText(Hits[i])) + "}";
  return s + "]";
}

}  // namespace cli
