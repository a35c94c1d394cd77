// MxPEG frames for the parser and decoder tests, segment by segment: a JPEG picture with
// the comment that names its frame type, tables, and a scan with stuffed bytes and a
// restart marker inside its entropy data.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ostravix::test {

class MxPEG {
public:
  MxPEG() = default;
  explicit MxPEG(std::vector<uint8_t> start) : bytes_(std::move(start)) {}

  MxPEG& Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  MxPEG& Soi() { return Raw({0xFF, 0xD8}); }
  MxPEG& Eoi() { return Raw({0xFF, 0xD9}); }
  // FF, the marker, the big-endian length (payload + 2), the payload.
  MxPEG& Segment(uint8_t marker, const std::vector<uint8_t>& payload) {
    const size_t length = payload.size() + 2;
    Raw({0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
    return Raw(payload);
  }
  MxPEG& Segment(uint8_t marker, std::string_view text) {
    return Segment(marker, std::vector<uint8_t>(text.begin(), text.end()));
  }
  MxPEG& Comment(std::string_view text) { return Segment(0xFE, text); }
  // Quantization and Huffman tables, then a baseline frame header of 16 x 16.
  MxPEG& Tables() {
    std::vector<uint8_t> dqt(65, 1);
    dqt[0] = 0;
    Segment(0xDB, dqt);
    Segment(0xC4, std::vector<uint8_t>{0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05});
    return Segment(0xC0, std::vector<uint8_t>{8, 0, 16, 0, 16, 1, 1, 0x11, 0});
  }
  MxPEG& Scan() {
    Segment(0xDA, std::vector<uint8_t>{1, 1, 0x00, 0, 63, 0});
    return Raw({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56});
  }
  std::vector<uint8_t> Bytes() const { return bytes_; }

  static std::vector<uint8_t> KeyPicture() { return MxPEG().Soi().Comment("#:M1IMG").Tables().Scan().Eoi().Bytes(); }

private:
  std::vector<uint8_t> bytes_;
};

}  // namespace ostravix::test
