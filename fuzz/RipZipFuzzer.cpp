// Whole rips of an archive made of the input, every kind, each into a new archive in memory: at
// the signatures, and by structure (series of entries joined, LZMA streams and archives inside
// entries opened). A rip may end with one of the program's errors; whatever it built until then
// must reopen as an archive whose pieces, in order, carry the names given out and exactly the
// bytes written for them, and the facts read from each piece's header must be within their
// ranges. Anything else (another exception, a crash, a sanitizer report) is a finding.
//   fuzz_rip_zip --write-seeds FOLDER   writes archives that hold a series, an archive inside an
//                                       entry and an LZMA stream, and ends
#include <lzma.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "Seeds.h"
#include "rtl/Exceptions.h"
#include "ripper/PieceFacts.h"
#include "ripper/PieceWriter.h"
#include "ripper/RipRun.h"
#include "ripper/ZipOutput.h"
#include "zip/LumZip.h"

namespace {

// Passes every piece on to the archive and keeps what the archive should then hold for it.
class TCheckedOutput : public ripper::TPieceOutput {
public:
  TCheckedOutput(ripper::TZipOutput& Zip, ripper::TScanMode Scan) : FZip(Zip), FScan(Scan) { FZip.SetScanMode(Scan); }
  void Put(ripper::TMediaKind Kind, int Number, const ripper::TPiece& Where, const ripper::TPieceBytes& Piece) override {
    const size_t before = FZip.Written().size();
    FZip.Put(Kind, Number, Where, Piece);
    if (FZip.Written().size() == before) return;  // a piece that could not be read adds nothing
    rtl::TMemoryStream bytes;
    ripper::WritePieceFile(Kind, Where, Piece, bytes, FScan);  // a rebuilt piece with the bytes put around it
    // What the gallery reads of each piece's header, from bytes of any shape.
    const ripper::TPieceFacts facts = ripper::ReadPieceFacts(Kind, Piece.Data, Piece.Length);
    if (facts.Width < 0 || facts.Height < 0 || facts.DurationMs < -1) __builtin_trap();
    Expected.emplace_back(reinterpret_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
  }
  void BeginEntry(const std::string& Entry) override { FZip.BeginEntry(Entry); }

  std::vector<std::string> Expected;  // the bytes of each written piece, in order

private:
  ripper::TZipOutput& FZip;
  ripper::TScanMode FScan;
};

std::string ArchiveForm(std::string Name) {
  for (char& c : Name)
    if (c == '\\') c = '/';
  return Name;
}

// The built archive, read back by a component of its own from a copy of its bytes.
void CheckBuilt(ripper::TZipOutput& Zip, const TCheckedOutput& Output) {
  rtl::TMemoryStream copy;
  rtl::TMemoryStream& built = Zip.Archive();
  fuzz::LoadInput(copy, built.Memory(), static_cast<std::size_t>(built.Size()));
  zip::TLumZip reader;
  reader.Open(copy);
  if (!reader.IsZipFile() || reader.BadEntriesFound()) __builtin_trap();
  const std::vector<std::string>& names = Zip.Written();
  size_t piece = 0;
  for (int i = 0; i < reader.Entries().Count(); ++i) {
    zip::TLumZipEntriesEntry& entry = reader.Entries()[i];
    rtl::TMemoryStream data;
    entry.ExtractToStream(data);  // any error here is a finding too
    const std::string& name = entry.CentralRecord.FileName;
    // The folder entries that come with the first piece of each kind hold nothing.
    if (!name.empty() && name.back() == '/') {
      if (data.Size() != 0) __builtin_trap();
      continue;
    }
    if (piece >= names.size() || name != ArchiveForm(names[piece])) __builtin_trap();
    const std::string& want = Output.Expected[piece];
    if (static_cast<size_t>(data.Size()) != want.size() ||
        (!want.empty() && want.compare(0, want.size(), reinterpret_cast<const char*>(data.Memory()), want.size()) != 0))
      __builtin_trap();
    ++piece;
  }
  if (piece != names.size()) __builtin_trap();
}

void RipAndCheck(zip::TLumZip& Engine, ripper::TScanMode Scan, ripper::TKindSet Kinds) {
  ripper::TZipOutput zip("Vendor - Game - 1.0");
  zip.Begin();
  TCheckedOutput output(zip, Scan);
  try {
    ripper::RipEntries(Engine, Kinds, output, Scan);
  } catch (const rtl::Exception&) {
    // An entry the component cannot extract ends the rip; what was added until then stays whole.
  }
  CheckBuilt(zip, output);
}

// An archive of the entries (name, bytes), made by the component itself.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& Entries) {
  rtl::TMemoryStream bytes;
  zip::TLumZip::CreateZip(bytes);
  zip::TLumZip zip;
  zip.Open(bytes);
  for (const auto& [name, data] : Entries) {
    rtl::TMemoryStream entry;
    fuzz::LoadInput(entry, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    zip.AddStream(name, entry);
  }
  zip.Close();
  return {reinterpret_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size())};
}

std::string LzmaStream(const std::string& Data) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 0);
  lzma_stream z = LZMA_STREAM_INIT;
  std::string out(Data.size() + 1024, '\0');
  if (lzma_alone_encoder(&z, &options) != LZMA_OK) std::abort();
  z.next_in = reinterpret_cast<const std::uint8_t*>(Data.data());
  z.avail_in = Data.size();
  z.next_out = reinterpret_cast<std::uint8_t*>(out.data());
  z.avail_out = out.size();
  if (lzma_code(&z, LZMA_FINISH) != LZMA_STREAM_END) std::abort();
  out.resize(z.total_out);
  lzma_end(&z);
  return out;
}

std::vector<std::string> Seeds() {
  const std::string wav = std::string("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x40\x1f\0\0\x40\x1f\0\0\1\0\x08\0data", 40) +
                          std::string("\x08\0\0\0", 4) + std::string(8, '\x80');
  const std::string joined = "head" + wav + wav + "tail";
  return {
      Archive({{"i0", joined.substr(0, 40)}, {"i1", joined.substr(40, 40)}, {"i2", joined.substr(80)}}),
      Archive({{"other", Archive({{"a.wav", wav}, {"more.jar", Archive({{"b.wav", wav}})}})},
               {"pack.bin", "head" + Archive({{"c.wav", wav}}) + "tail"}}),
      Archive({{"pack.lzp", "LZP" + LzmaStream(wav + wav) + LzmaStream(Archive({{"d.wav", wav}}))}}),
  };
}

// Counts what a bounded rip would write.
class TCountingOutput : public ripper::TPieceOutput {
public:
  void Put(ripper::TMediaKind, int, const ripper::TPiece&, const ripper::TPieceBytes& Piece) override {
    if (Piece.Ok) FWritten.emplace_back();
  }
};

// The tool's rip, bounded: whatever the archive, no entry over the bound is extracted, the
// archive's total stays within its bound and no piece goes past the cap.
void RipBounded(zip::TLumZip& Engine, ripper::TScanMode Scan, ripper::TKindSet Kinds) {
  constexpr ripper::TRipLimits limits{1 << 16, 1 << 18, 16, 1 << 10};
  TCountingOutput output;
  std::vector<ripper::TEntryDamage> damaged;
  std::vector<ripper::TLimitHit> hits;
  try {
    ripper::RipEntries(Engine, Kinds, output, Scan, &damaged, nullptr, nullptr, nullptr, limits, &hits);
  } catch (const rtl::Exception&) {
  }
  if (output.Written().size() > static_cast<size_t>(limits.Pieces)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  fuzz::WriteSeedsWhenAsked(*Argc, *Argv, Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  rtl::TMemoryStream source;
  fuzz::LoadInput(source, Data, Size);
  zip::TLumZip engine;
  engine.Open(source);
  const ripper::TKindSet every((1u << ripper::MediaKindCount) - 1);
  RipAndCheck(engine, ripper::TScanMode::smSignature, ripper::TMediaKinds(0xFF));
  RipAndCheck(engine, ripper::TScanMode::smExact, every);
  RipBounded(engine, ripper::TScanMode::smSignature, ripper::TMediaKinds(0xFF));
  RipBounded(engine, ripper::TScanMode::smExact, every);
  return 0;
}
