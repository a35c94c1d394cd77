// zlib streams (RFC 1950) at the default level, as list-carrying command parameters travel,
// plain and as Base64 text of the UTF-8 form. Every helper answers an empty result on
// empty input and on any failure, and raises nothing.
//
// Compressed data comes from peers, so inflating stops at a cap on the output (64 MiB
// unless set otherwise), and at what is left of the inflate budget open on the thread
// (inflate_budget.h), which bounds all the streams of one received command together: a
// stream that would inflate past either fails like a damaged one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

inline constexpr size_t kDefaultMaxDecompressedSize = 64u * 1024 * 1024;

// The process-wide output cap of DecompressBytes; thread-safe.
size_t GetMaxDecompressedSize();
void SetMaxDecompressedSize(size_t bytes);

TBytes CompressBytes(std::span<const uint8_t> data);

// Inflates one complete stream (bytes after its end are ignored); a truncated or damaged
// stream, or one inflating past the cap or the open budget, gives an empty result.
TBytes DecompressBytes(std::span<const uint8_t> data);
TBytes DecompressBytes(std::span<const uint8_t> data, size_t maxOutput);

// UTF-8 bytes, zlib, Base64.
String CompressTextToBase64(std::string_view text);
// Base64, inflate, then the bytes as text (ill-formed UTF-8 replaced by U+FFFD).
String DecompressTextFromBase64(std::string_view text);

}  // namespace ostravix
