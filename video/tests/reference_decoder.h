// libavcodec's own decode of test packets, for comparing our decoders with it: every
// picture in display order, the ones the stream holds back drained at its end. This header
// stays free of libavcodec's own headers.
#pragma once

#include <cstdint>
#include <vector>

#include "video/tests/x26x_encoder.h"

namespace ostravix::test {

// A width x height picture of 8-bit 4:2:0 planes (Y, U, V) packed into one block, each row
// without padding, as TTestEncoding::Pictures holds them.
std::vector<uint8_t> PackI420(const uint8_t* const Planes[3], const int32_t RowLengths[3], int Width, int Height);

// Decoder: libavcodec's name for it ("mpeg4", "h264", "hevc"). Empty when the decoder is
// missing, refuses a packet or gives a picture that is not 8-bit 4:2:0.
std::vector<std::vector<uint8_t>> ReferenceDecode(const char* Decoder, const std::vector<TTestPacket>& Packets);

}  // namespace ostravix::test
