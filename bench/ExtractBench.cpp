// Extraction of one 32 MiB deflated entry against plain zlib uncompress() of the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "rtl/Streams.h"
#include "zip/LumZip.h"

namespace {

constexpr size_t EntrySize = 32u << 20;

// Game-like content: runs of text, of repeated structure and of noise.
std::string MakeContent() {
  std::string s(EntrySize, '\0');
  std::mt19937 rng(7);
  for (size_t i = 0; i < EntrySize;) {
    const size_t run = std::min<size_t>(EntrySize - i, 256 + rng() % 4096);
    const int kind = static_cast<int>(rng() % 3);
    for (size_t k = 0; k < run; ++k)
      s[i + k] = kind == 0 ? static_cast<char>("the quick brown fox "[k % 20]) : kind == 1 ? static_cast<char>(k & 0x3F) : static_cast<char>(rng());
    i += run;
  }
  return s;
}

void PutU16(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF); s += static_cast<char>(v >> 8); }
void PutU32(std::string& s, unsigned v) { PutU16(s, v & 0xFFFF); PutU16(s, v >> 16); }

struct TFixture {
  std::string Content = MakeContent();
  std::string ZlibData;  // zlib format, for uncompress()
  rtl::TMemoryStream Archive;

  TFixture() {
    uLongf n = compressBound(static_cast<uLong>(Content.size()));
    ZlibData.resize(n);
    compress2(reinterpret_cast<Bytef*>(ZlibData.data()), &n, reinterpret_cast<const Bytef*>(Content.data()),
              static_cast<uLong>(Content.size()), 6);
    ZlibData.resize(n);
    // The same deflate data without the zlib header and trailer, as one entry of an archive.
    const std::string raw = ZlibData.substr(2, ZlibData.size() - 6);
    const unsigned crc = static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(Content.data()),
                                                      static_cast<uInt>(Content.size())));
    const std::string name = "big.bin";
    std::string zip;
    PutU32(zip, 0x04034B50); PutU16(zip, 20); PutU16(zip, 0); PutU16(zip, 8); PutU32(zip, 0x5A2B6000);
    PutU32(zip, crc); PutU32(zip, static_cast<unsigned>(raw.size())); PutU32(zip, static_cast<unsigned>(Content.size()));
    PutU16(zip, static_cast<unsigned>(name.size())); PutU16(zip, 0);
    zip += name + raw;
    const auto cd = static_cast<unsigned>(zip.size());
    PutU32(zip, 0x02014B50); PutU16(zip, 20); PutU16(zip, 20); PutU16(zip, 0); PutU16(zip, 8); PutU32(zip, 0x5A2B6000);
    PutU32(zip, crc); PutU32(zip, static_cast<unsigned>(raw.size())); PutU32(zip, static_cast<unsigned>(Content.size()));
    PutU16(zip, static_cast<unsigned>(name.size())); PutU16(zip, 0); PutU16(zip, 0); PutU16(zip, 0); PutU16(zip, 0);
    PutU32(zip, 0x20); PutU32(zip, 0);
    zip += name;
    const auto cdSize = static_cast<unsigned>(zip.size() - cd);
    PutU32(zip, 0x06054B50); PutU16(zip, 0); PutU16(zip, 0); PutU16(zip, 1); PutU16(zip, 1);
    PutU32(zip, cdSize); PutU32(zip, cd); PutU16(zip, 0);
    Archive.WriteBuffer(zip.data(), static_cast<std::int64_t>(zip.size()));
  }
};

TFixture& Fixture() {
  static TFixture* f = new TFixture;
  return *f;
}

void BM_ExtractToStream(benchmark::State& State) {
  auto& f = Fixture();
  zip::TLumZip zip;
  zip.Open(f.Archive);
  rtl::TMemoryStream out;  // reused, as uncompress() reuses its buffer
  for (auto _ : State) {
    out.SetSize(0);
    zip.Entries()[0].ExtractToStream(out);
    if (out.Size() != static_cast<std::int64_t>(EntrySize)) State.SkipWithError("wrong size");
    benchmark::DoNotOptimize(out.Memory());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * EntrySize));
}

void BM_ZlibUncompress(benchmark::State& State) {
  auto& f = Fixture();
  std::string out(EntrySize, '\0');
  for (auto _ : State) {
    uLongf n = EntrySize;
    uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(f.ZlibData.data()),
               static_cast<uLong>(f.ZlibData.size()));
    if (n != EntrySize) State.SkipWithError("wrong size");
    benchmark::DoNotOptimize(out.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * EntrySize));
}

}  // namespace

BENCHMARK(BM_ExtractToStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
