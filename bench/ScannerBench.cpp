// Signature scanning against the practical limit: memchr for the signature's first byte over the
// same buffer. 64 MiB of random bytes, every kind's signature planted about every 4 KiB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "rtl/Streams.h"
#include "ripper/Scanner.h"

using namespace ripper;

namespace {

constexpr std::int32_t BufferSize = 64 << 20;

rtl::TMemoryStream& Entry() {
  static rtl::TMemoryStream* entry = [] {
    auto* s = new rtl::TMemoryStream;
    s->SetSize(BufferSize);
    std::mt19937_64 rng(42);
    auto* p = s->Memory();
    for (std::int32_t i = 0; i + 8 <= BufferSize; i += 8) {
      const std::uint64_t v = rng();
      std::memcpy(p + i, &v, 8);
    }
    for (TMediaKind kind : AllMediaKinds)
      for (std::int32_t at = static_cast<std::int32_t>(rng() % 4096); at + 4 <= BufferSize;
           at += 2048 + static_cast<std::int32_t>(rng() % 4096))
        std::memcpy(p + at, KindSignature(kind).data(), 4);
    return s;
  }();
  return *entry;
}

void BM_FindSignatures(benchmark::State& State) {
  const auto kind = static_cast<TMediaKind>(State.range(0));
  auto& entry = Entry();
  size_t found = 0;
  for (auto _ : State) {
    auto offsets = FindSignatures(entry, BufferSize, KindSignature(kind));
    found = offsets.size();
    benchmark::DoNotOptimize(offsets.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * BufferSize);
  State.counters["found"] = static_cast<double>(found);
  State.SetLabel(KindExtension(kind));
}

void BM_MemchrFirstByte(benchmark::State& State) {
  const auto kind = static_cast<TMediaKind>(State.range(0));
  auto& entry = Entry();
  const auto* begin = entry.Memory();
  const auto* end = begin + BufferSize;
  const int first = KindSignature(kind)[0];
  size_t hits = 0;
  for (auto _ : State) {
    hits = 0;
    for (const auto* p = begin; p < end; ++p) {
      p = static_cast<const std::uint8_t*>(std::memchr(p, first, static_cast<size_t>(end - p)));
      if (!p) break;
      ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * BufferSize);
  State.counters["hits"] = static_cast<double>(hits);
  State.SetLabel(KindExtension(kind));
}

}  // namespace

BENCHMARK(BM_FindSignatures)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrFirstByte)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
