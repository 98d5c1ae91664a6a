#include "ripper/PieceWriter.h"

#include "rtl/Sha256.h"
#include "rtl/Streams.h"

namespace ripper {

namespace {

bool EndOfTrackAt(const std::uint8_t* B, std::int32_t P) { return B[P] == 0xFF && B[P + 1] == 0x2F && B[P + 2] == 0x00; }

// The bytes up to and including the last complete end-of-track event, or all of them.
std::int32_t MidiKeep(const std::uint8_t* Buffer, std::int32_t Length) {
  if (Length >= 3 && !EndOfTrackAt(Buffer, Length - 3)) {
    for (std::int32_t p = Length - 4; p >= 0; --p)
      if (EndOfTrackAt(Buffer, p)) return p + 3;
  }
  return Length;
}

}  // namespace

std::int32_t WriteMidiPiece(const std::uint8_t* Buffer, std::int32_t Length, rtl::TStream& Target) {
  const std::int32_t keep = MidiKeep(Buffer, Length);
  Target.WriteBuffer(Buffer, keep);
  return keep;
}

std::int32_t WrittenLength(TMediaKind Kind, const std::uint8_t* Buffer, std::int32_t Length, TScanMode Scan) {
  return Kind == mkMidi && Scan == TScanMode::smSignature ? MidiKeep(Buffer, Length) : Length;
}

std::int32_t WritePiece(TMediaKind Kind, const std::uint8_t* Buffer, std::int32_t Length, rtl::TStream& Target,
                        TScanMode Scan) {
  const std::int32_t n = WrittenLength(Kind, Buffer, Length, Scan);
  Target.WriteBuffer(Buffer, n);
  return n;
}

std::int32_t WritePieceFile(TMediaKind Kind, const TPiece& Where, const TPieceBytes& Bytes, rtl::TStream& Target,
                            TScanMode Scan) {
  const auto write = [&](std::string_view Part) {
    if (!Part.empty()) Target.WriteBuffer(Part.data(), static_cast<std::int64_t>(Part.size()));
    return static_cast<std::int32_t>(Part.size());
  };
  const std::int32_t before = write(Where.Before);
  const std::int32_t own = WritePiece(Kind, Bytes.Data, Bytes.Length, Target, Scan);
  return before + own + write(Where.After);
}

std::string WrittenSha256(TMediaKind Kind, const TPiece& Where, const TPieceBytes& Bytes, TScanMode Scan) {
  rtl::TSha256 h;
  if (Bytes.Ok) {  // else the file is left empty
    h.Update(Where.Before.data(), Where.Before.size());
    h.Update(Bytes.Data, static_cast<std::size_t>(WrittenLength(Kind, Bytes.Data, Bytes.Length, Scan)));
    h.Update(Where.After.data(), Where.After.size());
  }
  return h.HexDigest();
}

}  // namespace ripper
