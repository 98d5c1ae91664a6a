#include "render/Mp3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <mpg123.h>

namespace render {

namespace {

// The bytes the decoder reads, and where it is in them.
struct TMemoryStream {
  const std::uint8_t* Data = nullptr;
  off_t Size = 0;
  off_t Position = 0;
};

ssize_t Read(void* User, void* Target, size_t Count) {
  TMemoryStream& s = *static_cast<TMemoryStream*>(User);
  const auto n = static_cast<size_t>(std::max<off_t>(0, std::min<off_t>(static_cast<off_t>(Count), s.Size - s.Position)));
  if (n > 0) std::memcpy(Target, s.Data + s.Position, n);
  s.Position += static_cast<off_t>(n);
  return static_cast<ssize_t>(n);
}

off_t Seek(void* User, off_t Offset, int Whence) {
  TMemoryStream& s = *static_cast<TMemoryStream*>(User);
  const off_t base = Whence == SEEK_CUR ? s.Position : Whence == SEEK_END ? s.Size : 0;
  if (base + Offset < 0) return -1;
  s.Position = base + Offset;
  return s.Position;
}

using THandle = std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)>;

void Close(mpg123_handle* Handle) {
  mpg123_close(Handle);
  mpg123_delete(Handle);
}

// A decoder that says its sound is longer than this is lying about its header.
constexpr std::size_t MaxFrames = std::size_t(1) << 31;

}  // namespace

TPcm DecodeMp3(const std::uint8_t* Data, std::size_t Size, std::string& Reason) {
  TPcm pcm;
  int error = MPG123_OK;
  THandle handle(mpg123_new(nullptr, &error), Close);
  if (!handle) {
    Reason = mpg123_plain_strerror(error);
    return pcm;
  }
  mpg123_handle* h = handle.get();
  // Floats at the stream's own rate, the encoder's delay and padding cut off; and silent.
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN | MPG123_QUIET, 0);
  TMemoryStream stream{Data, static_cast<off_t>(Size), 0};
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_replace_reader_handle(h, Read, Seek, nullptr) != MPG123_OK || mpg123_open_handle(h, &stream) != MPG123_OK ||
      mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
    Reason = "Format not recognised.";  // no frame the decoder can start on: as libsndfile says it
    return pcm;
  }
  if (channels <= 0 || rate <= 0 || encoding != MPG123_ENC_FLOAT_32) {
    Reason = "no sound in its header";
    return pcm;
  }
  pcm.Rate = static_cast<int>(rate);
  pcm.Channels = channels;
  // Read until the decoder stops: at the end, at damage it cannot pass, or where the format changes.
  float block[4096];
  for (std::size_t frames = 0; frames < MaxFrames;) {
    size_t got = 0;
    const int status = mpg123_read(h, block, sizeof block, &got);
    const std::size_t n = got / sizeof(float);
    for (std::size_t i = 0; i < n; ++i)
      pcm.Samples.push_back(static_cast<std::int16_t>(std::lrint(std::clamp(block[i] * 32767.0, -32768.0, 32767.0))));
    frames += n / static_cast<std::size_t>(channels);
    if (status != MPG123_OK || got == 0) break;
  }
  pcm.Samples.resize(pcm.Frames() * static_cast<std::size_t>(channels));
  if (pcm.Samples.empty()) Reason = "no sound in its data";
  return pcm;
}

}  // namespace render
