#pragma once
#include <cstdint>
#include <string>

#include "ripper/MediaKinds.h"
#include "ripper/Scanner.h"

namespace rtl { class TStream; }

namespace ripper {

// Writes a piece as its kind wants it: a cut MIDI piece through the end-of-track trim, the rest
// (and every piece found by its structure) byte for byte. Returns the bytes written.
std::int32_t WritePiece(TMediaKind Kind, const std::uint8_t* Buffer, std::int32_t Length, rtl::TStream& Target,
                        TScanMode Scan = TScanMode::smSignature);
// The bytes of the piece that WritePiece writes.
std::int32_t WrittenLength(TMediaKind Kind, const std::uint8_t* Buffer, std::int32_t Length, TScanMode Scan);
// Writes a piece found in an entry as its file: what a rebuilt piece gains before and after its
// bytes, and the bytes as WritePiece writes them. Returns the bytes written.
std::int32_t WritePieceFile(TMediaKind Kind, const TPiece& Where, const TPieceBytes& Bytes, rtl::TStream& Target,
                            TScanMode Scan);
// The SHA-256 of the bytes that WritePieceFile writes, from the bytes in memory.
std::string WrittenSha256(TMediaKind Kind, const TPiece& Where, const TPieceBytes& Bytes, TScanMode Scan);
// Writes the piece up to and including its last complete end-of-track event (FF 2F 00), or
// whole when it has none or already ends with one. Returns the bytes written.
std::int32_t WriteMidiPiece(const std::uint8_t* Buffer, std::int32_t Length, rtl::TStream& Target);

}  // namespace ripper
