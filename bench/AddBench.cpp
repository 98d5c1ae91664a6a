// Adding 1000 pieces of 8 KiB to an archive in a memory stream, FastSave and ctMaximum, as the
// rip run does. bench/zip_vs_infozip.sh times zip -9 over the same files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "rtl/Streams.h"
#include "zip/LumZip.h"

namespace {

constexpr int Pieces = 1000;
constexpr size_t PieceSize = 8192;

// PNG-like: signature, chunk headers and a deflated-looking (noisy) body. MIDI-like: header,
// track chunk and runs of note events with small deltas.
std::string MakePiece(int Index) {
  std::mt19937 rng(static_cast<unsigned>(Index) * 7919u + 1);
  std::string s;
  s.reserve(PieceSize);
  if (Index % 2 == 0) {
    s += "\x89PNG\r\n\x1a\n";
    s += std::string("\0\0\0\x0DIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0", 25);
    s += std::string("\0\0\x1F\xC0IDAT\x78\x9C", 10);
    while (s.size() < PieceSize - 12) s += static_cast<char>(rng() % 4 == 0 ? 0 : rng());
    s += std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  } else {
    s += std::string("MThd\0\0\0\x06\0\x01\0\x02\x01\xE0MTrk\0\0\x1F\xE8", 22);
    const char notes[] = {0x3C, 0x3E, 0x40, 0x41, 0x43, 0x45, 0x47, 0x48};
    while (s.size() < PieceSize - 4) {
      const char note = notes[rng() % 8];
      s += static_cast<char>(rng() % 0x60);
      s += '\x90';
      s += note;
      s += static_cast<char>(0x40 + rng() % 0x20);
      s += static_cast<char>(0x60);
      s += '\x80';
      s += note;
      s += '\0';
    }
    s += std::string("\0\xFF\x2F\0", 4);
  }
  s.resize(PieceSize, '\0');
  return s;
}

std::string PieceName(int Index) {
  char name[128];
  std::snprintf(name, sizeof name, "Acme - Run - 1.0\\%s\\Acme - Run - 1.0 - File %04d.%s",
                Index % 2 == 0 ? "Png's" : "Midi's", Index / 2 + 1, Index % 2 == 0 ? "png" : "mid");
  return name;
}

const std::vector<std::string>& PieceData() {
  static const std::vector<std::string> data = [] {
    std::vector<std::string> v;
    for (int i = 0; i < Pieces; ++i) v.push_back(MakePiece(i));
    return v;
  }();
  return data;
}

void BM_AddPiecesFastSaveMaximum(benchmark::State& State) {
  const auto& data = PieceData();
  std::vector<std::string> names;
  for (int i = 0; i < Pieces; ++i) names.push_back(PieceName(i));
  std::int64_t archiveSize = 0;
  for (auto _ : State) {
    rtl::TMemoryStream archive;
    zip::TLumZip zip;
    zip::TLumZip::CreateZip(archive);
    zip.Open(archive);
    for (int i = 0; i < Pieces; ++i) {
      rtl::TMemoryStream piece;
      piece.WriteBuffer(data[static_cast<size_t>(i)].data(), PieceSize);
      piece.SetPosition(0);
      zip.AddStream(names[static_cast<size_t>(i)], piece);
    }
    archiveSize = archive.Size();
  }
  State.SetBytesProcessed(State.iterations() * Pieces * static_cast<std::int64_t>(PieceSize));
  State.counters["archive_bytes"] = static_cast<double>(archiveSize);
}
BENCHMARK(BM_AddPiecesFastSaveMaximum)->Unit(benchmark::kMillisecond);

// With VOXLET_BENCH_WRITE_PIECES=<folder>, the same pieces are written there first, for zip -9.
struct TWritePieces {
  TWritePieces() {
    const char* folder = std::getenv("VOXLET_BENCH_WRITE_PIECES");
    if (!folder || !*folder) return;
    for (int i = 0; i < Pieces; ++i) {
      std::string path = PieceName(i);
      for (char& c : path)
        if (c == '\\') c = '/';
      const std::filesystem::path file = std::filesystem::path(folder) / path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << PieceData()[static_cast<size_t>(i)];
    }
  }
} writePieces;

}  // namespace
