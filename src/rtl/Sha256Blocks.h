#pragma once
// The SHA-256 compression of whole 64-byte blocks, in the processor's own instructions where it
// has them. For rtl's TSha256 only.
#include <cstddef>
#include <cstdint>

namespace rtl::sha256 {

extern const std::uint32_t K[64];

// Whether this processor has the SHA extensions (and the SSE levels they are used with).
bool HasShaInstructions();
// Blocks blocks of Data into State, with those instructions; only where HasShaInstructions.
void ShaInstructionBlocks(std::uint32_t* State, const std::uint8_t* Data, std::size_t Blocks);

}  // namespace rtl::sha256
