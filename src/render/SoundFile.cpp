#include "render/SoundFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <sndfile.h>

namespace render {

namespace {

// The bytes libsndfile reads or writes, and where it is in them.
struct TMemoryFile {
  std::vector<std::uint8_t> Bytes;
  const std::uint8_t* Data = nullptr;  // reading: the caller's bytes
  sf_count_t Size = 0;
  sf_count_t Position = 0;
};

TMemoryFile& File(void* User) { return *static_cast<TMemoryFile*>(User); }

sf_count_t Length(void* User) { return File(User).Size; }

sf_count_t Seek(sf_count_t Offset, int Whence, void* User) {
  TMemoryFile& f = File(User);
  const sf_count_t base = Whence == SEEK_CUR ? f.Position : Whence == SEEK_END ? f.Size : 0;
  if (base + Offset < 0) return -1;
  f.Position = base + Offset;
  return f.Position;
}

sf_count_t Read(void* Target, sf_count_t Count, void* User) {
  TMemoryFile& f = File(User);
  const sf_count_t n = std::max<sf_count_t>(0, std::min(Count, f.Size - f.Position));
  const std::uint8_t* from = f.Data ? f.Data : f.Bytes.data();
  if (n > 0) std::memcpy(Target, from + f.Position, static_cast<std::size_t>(n));
  f.Position += n;
  return n;
}

sf_count_t Write(const void* Source, sf_count_t Count, void* User) {
  TMemoryFile& f = File(User);
  const auto end = static_cast<std::size_t>(f.Position + Count);
  if (end > f.Bytes.size()) f.Bytes.resize(end);
  std::memcpy(f.Bytes.data() + f.Position, Source, static_cast<std::size_t>(Count));
  f.Position += Count;
  f.Size = std::max(f.Size, f.Position);
  return Count;
}

sf_count_t Tell(void* User) { return File(User).Position; }

SF_VIRTUAL_IO MemoryIo() { return {Length, Seek, Read, Write, Tell}; }

using TSndFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

// A decoder that says its sound is longer than this is lying about its header.
constexpr sf_count_t MaxFrames = sf_count_t(1) << 31;

}  // namespace

TPcm DecodeSoundFile(const std::uint8_t* Data, std::size_t Size, std::string& Reason) {
  TMemoryFile file;
  SF_VIRTUAL_IO io = MemoryIo();
  file.Data = Data;
  file.Size = static_cast<sf_count_t>(Size);
  SF_INFO info{};
  TSndFile sound(sf_open_virtual(&io, SFM_READ, &info, &file), sf_close);
  TPcm pcm;
  if (!sound) {
    Reason = sf_strerror(nullptr);
    return pcm;
  }
  if (info.channels <= 0 || info.channels > 64 || info.samplerate <= 0) {
    Reason = "no sound in its header";
    return pcm;
  }
  pcm.Rate = info.samplerate;
  pcm.Channels = info.channels;
  // The header's frame count may be unknown or wrong: read until the decoder stops.
  constexpr sf_count_t Block = 4096;
  for (sf_count_t total = 0; total < MaxFrames;) {
    const std::size_t at = pcm.Samples.size();
    pcm.Samples.resize(at + static_cast<std::size_t>(Block * info.channels));
    const sf_count_t got = sf_readf_short(sound.get(), pcm.Samples.data() + at, Block);
    pcm.Samples.resize(at + static_cast<std::size_t>(std::max<sf_count_t>(got, 0) * info.channels));
    if (got <= 0) break;
    total += got;
  }
  if (pcm.Samples.empty()) Reason = "no sound in its data";
  return pcm;
}

std::vector<std::uint8_t> EncodeVorbis(const TPcm& Pcm, double Quality) {
  TMemoryFile file;
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  info.samplerate = Pcm.Rate;
  info.channels = Pcm.Channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  TSndFile sound(sf_open_virtual(&io, SFM_WRITE, &info, &file), sf_close);
  if (!sound) return {};
  sf_command(sound.get(), SFC_SET_VBR_ENCODING_QUALITY, &Quality, sizeof Quality);
  // In blocks: the encoder takes each write on its stack, and a long sound would overflow it.
  constexpr sf_count_t Block = 4096;
  const auto frames = static_cast<sf_count_t>(Pcm.Frames());
  for (sf_count_t at = 0; at < frames; at += Block) {
    const sf_count_t n = std::min(Block, frames - at);
    if (sf_writef_short(sound.get(), Pcm.Samples.data() + at * Pcm.Channels, n) != n) return {};
  }
  sound.reset();  // closing writes the last pages
  return std::move(file.Bytes);
}

}  // namespace render
