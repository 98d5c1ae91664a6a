// The scan by structure over the input as one entry, every kind. Its pieces must come in
// ascending order, never overlap and lie inside the input; its counts are never negative. Each
// recogniser, asked directly at the input's start, must keep an accepted piece inside the input,
// and a search it lets skip ahead must pass over no place where a piece of its kind starts; the
// kind's candidate search must pass over none either. Anything else (a crash, a read past the
// input, a sanitizer report) is a finding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "ripper/ExactScan.h"
#include "ripper/exact/Recognise.h"

namespace {

using namespace ripper;

struct TKindRow {
  TMediaKind Kind;
  exact::TFindCandidate Find;
  exact::TRecognise Recognise;
};

constexpr std::array<TKindRow, MediaKindCount> Rows = {{
    {mkWav, exact::FindWav, exact::RecogniseWav},
    {mkMidi, exact::FindMidi, exact::RecogniseMidi},
    {mkPng, exact::FindPng, exact::RecognisePng},
    {mkBmp, exact::FindBmp, exact::RecogniseBmp},
    {mkJpg, exact::FindJpg, exact::RecogniseJpg},
    {mkMp3, exact::FindMp3, exact::RecogniseMp3},
    {mkAmr, exact::FindAmr, exact::RecogniseAmr},
    {mkGif, exact::FindGif, exact::RecogniseGif},
    {mkMmf, exact::FindMmf, exact::RecogniseMmf},
    {mkOgg, exact::FindOgg, exact::RecogniseOgg},
    {mkAu, exact::FindAu, exact::RecogniseAu},
}};

// The places checked one by one: enough for the fuzzer to put a start anywhere it likes, few
// enough that an input of many candidates stays quick.
constexpr std::size_t CheckedPlaces = 4096;

bool AcceptedAt(const TKindRow& Row, const std::uint8_t* Data, std::size_t Size, std::size_t At) {
  return Row.Recognise(Data + At, Size - At).Verdict == exact::TVerdict::vdAccepted;
}

void CheckScan(const TKindRow& Row, const std::uint8_t* Data, std::size_t Size) {
  const TExactScan scan = ScanExact(Row.Kind, Data, static_cast<std::int32_t>(Size));
  if (scan.Rejected < 0 || scan.Truncated < 0) __builtin_trap();
  std::int64_t end = 0;  // where the previous piece ended
  for (const TPiece& p : scan.Pieces) {
    if (p.Offset < end || p.Length <= 0 || static_cast<std::int64_t>(p.Offset) + p.Length > static_cast<std::int64_t>(Size))
      __builtin_trap();
    end = static_cast<std::int64_t>(p.Offset) + p.Length;
  }
}

void CheckRecogniser(const TKindRow& Row, const std::uint8_t* Data, std::size_t Size) {
  const exact::TRecognition r = Row.Recognise(Data, Size);
  if (r.Verdict == exact::TVerdict::vdAccepted) {
    if (r.Length == 0 || r.Length > Size) __builtin_trap();
    return;
  }
  // No piece may start inside the stretch that the search is let skip.
  const std::size_t skip = r.Resume < Size ? r.Resume : Size;
  std::size_t checked = 0;
  for (std::size_t at = Row.Find(Data, Size, 1); at < skip && checked < CheckedPlaces; at = Row.Find(Data, Size, at + 1)) {
    if (at < 1) __builtin_trap();  // the search went backwards
    if (AcceptedAt(Row, Data, Size, at)) __builtin_trap();
    ++checked;
  }
}

void CheckFind(const TKindRow& Row, const std::uint8_t* Data, std::size_t Size) {
  // From every place the search lands at or after it and never beyond the end, and between the
  // place it starts from and the one it lands on no piece starts.
  const std::size_t limit = Size < CheckedPlaces ? Size : CheckedPlaces;
  std::size_t next = Row.Find(Data, Size, 0);
  for (std::size_t at = 0; at < limit; ++at) {
    if (at > next) next = Row.Find(Data, Size, at);
    if (next < at || next > Size) __builtin_trap();
    if (at < next && AcceptedAt(Row, Data, Size, at)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return 0;
  for (const TKindRow& row : Rows) {
    CheckScan(row, Data, Size);
    if (Size == 0) continue;
    CheckRecogniser(row, Data, Size);
    CheckFind(row, Data, Size);
  }
  return 0;
}
