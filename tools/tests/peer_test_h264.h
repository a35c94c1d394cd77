// H.264 frame folders for the peer's tests: one Annex B access unit per file, encoded by
// libx264 through the video tests' encoder.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tests/peer_test_media.h"
#include "video/tests/x26x_encoder.h"

namespace ostravix::peer::test {

struct TH264Unit {
  TBytes Data;
  bool Key = false;  // the encoder made it a key frame
};

// Count pictures of 64 x 48, a key frame every KeyInterval, written to Folder as
// unit_00.h264, unit_01.h264, ...; answers the units in name order (empty when libx264 is
// missing).
inline std::vector<TH264Unit> MakeH264Folder(const TTempFolder& Folder, int Count, int KeyInterval) {
  ostravix::test::TTestEncoding encoding;
  encoding.Codec = "libx264";
  encoding.Width = 64;
  encoding.Height = 48;
  encoding.Frames = Count;
  encoding.KeyInterval = KeyInterval;
  std::vector<TH264Unit> units;
  for (const auto& packet : ostravix::test::EncodeTestPackets(encoding)) {
    units.push_back({TBytes(packet.Data.begin(), packet.Data.end()), packet.Key});
  }
  for (size_t i = 0; i < units.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "unit_%02zu.h264", i);
    WriteFile(Folder / name, units[i].Data);
  }
  return units;
}

}  // namespace ostravix::peer::test
