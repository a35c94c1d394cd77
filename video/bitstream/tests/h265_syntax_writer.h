// Writes H.265 parameter sets and slice headers for the parser tests: a VPS, an SPS and a
// PPS with the fields the tests vary, and slice segment headers.
#pragma once

#include <cstdint>
#include <vector>

#include "video/bitstream/tests/bit_writer.h"

namespace ostravix::test {

// general profile_tier_level for Main, level 3.1, no sub-layers.
inline void WriteProfileTierLevel(TBitWriter& w) {
  w.Bits(0, 2).Bit(false).Bits(1, 5).Bits(0x60000000, 32).Bits(0x9, 4).Zeros(44).Bits(93, 8);
}

inline Bytes H265Vps(int vpsId = 0) {
  TBitWriter w;
  w.Bits(vpsId, 4).Bits(3, 2).Bits(0, 6).Bits(0, 3).Bit(true).Bits(0xFFFF, 16);
  WriteProfileTierLevel(w);
  w.Bit(true).UE(4).UE(0).UE(0);  // sub-layer ordering
  w.Bits(0, 6).UE(0).Bit(false).Bit(false).Trailing();
  return NalUnit({0x40, 0x01}, w.Get());
}

struct H265SpsFields {
  uint64_t spsId = 0;
  int vpsId = 0;
  uint64_t chromaFormat = 1;
  uint64_t width = 200;
  uint64_t height = 120;
  uint64_t log2MinCbMinus3 = 0;
  uint64_t log2DiffMaxMinCb = 1;  // 16x16 coding tree blocks
  uint64_t bitDepthMinus8 = 0;
};

inline Bytes H265Sps(const H265SpsFields& f) {
  TBitWriter w;
  w.Bits(f.vpsId, 4).Bits(0, 3).Bit(true);
  WriteProfileTierLevel(w);
  w.UE(f.spsId).UE(f.chromaFormat);
  if (f.chromaFormat == 3) w.Bit(false);
  w.UE(f.width).UE(f.height).Bit(false).UE(f.bitDepthMinus8).UE(f.bitDepthMinus8).UE(4);
  w.Bit(true).UE(4).UE(0).UE(0);  // sub-layer ordering
  w.UE(f.log2MinCbMinus3).UE(f.log2DiffMaxMinCb).UE(0).UE(2).UE(0).UE(0);  // block sizes
  w.Bit(false).Bit(false).Bit(false).Bit(false);  // scaling lists, AMP, SAO, PCM
  w.UE(0).Bit(false).Bit(false).Bit(false).Bit(false).Bit(false).Trailing();
  return NalUnit({0x42, 0x01}, w.Get());
}

struct H265PpsFields {
  uint64_t ppsId = 0;
  uint64_t spsId = 0;
  bool dependentSlices = false;
  int64_t diffCuQpDeltaDepth = -1;  // -1: no cu_qp_delta
  int64_t cbQpOffset = 0;
  bool tiles = false;
  uint64_t columns = 1;
  uint64_t rows = 1;
  bool uniform = true;
  std::vector<uint64_t> widths;   // all but the last column, when not uniform
  std::vector<uint64_t> heights;  // all but the last row
};

inline Bytes H265Pps(const H265PpsFields& f) {
  TBitWriter w;
  w.UE(f.ppsId).UE(f.spsId).Bit(f.dependentSlices).Bit(false).Bits(0, 3).Bit(false).Bit(false);
  w.UE(0).UE(0).SE(0).Bit(false).Bit(false).Bit(f.diffCuQpDeltaDepth >= 0);
  if (f.diffCuQpDeltaDepth >= 0) w.UE(uint64_t(f.diffCuQpDeltaDepth));
  w.SE(f.cbQpOffset).SE(0).Bit(false).Bit(false).Bit(false).Bit(false).Bit(f.tiles).Bit(false);
  if (f.tiles) {
    w.UE(f.columns - 1).UE(f.rows - 1).Bit(f.uniform);
    if (!f.uniform) {
      for (uint64_t width : f.widths) w.UE(width - 1);
      for (uint64_t height : f.heights) w.UE(height - 1);
    }
    w.Bit(true);
  }
  w.Bit(false).Bit(false).Bit(false).Bit(false).UE(0).Bit(false).Bit(false).Trailing();
  return NalUnit({0x44, 0x01}, w.Get());
}

// A slice segment header of NAL type 19 (IDR) or 1, then stand-in slice data.
struct H265SliceFields {
  int nalType = 19;
  bool first = true;
  uint64_t ppsId = 0;
  int addressBits = 0;
  uint64_t address = 0;
  uint64_t sliceType = 2;
};

inline Bytes H265Slice(const H265SliceFields& f) {
  TBitWriter w;
  w.Bit(f.first);
  if (f.nalType >= 16 && f.nalType <= 23) w.Bit(false);
  w.UE(f.ppsId);
  if (!f.first) w.Bits(f.address, f.addressBits);
  w.UE(f.sliceType).Bits(0xA5A5, 16).Trailing();
  return NalUnit({uint8_t(f.nalType << 1), 0x01}, w.Get());
}

// An access unit delimiter: ends the NAL before it.
inline Bytes H265Aud() { return NalUnit({0x46, 0x01}, {0x50}); }

}  // namespace ostravix::test
