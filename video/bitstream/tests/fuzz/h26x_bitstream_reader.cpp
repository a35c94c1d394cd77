// The H.26x bit reader over any bytes: every operation either reads inside the data or
// raises one of the reader's exceptions, and the bits left never grow.
//
// Input: a count byte n (mod 32), n operation bytes (low 3 bits: the operation, the rest
// its argument), then the stream.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "video/bitstream/bitstream_reader.h"

using namespace ostravix;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Runs one operation; false when it raised.
bool Run(TH26XBitstreamReader& r, uint8_t op) {
  const int arg = op >> 3;
  try {
    switch (op & 7) {
      case 0: {
        const int bits = arg * 2;
        const uint64_t before = r.BitsLeft();
        try {
          r.GetBits(bits);
        } catch (const EBitstreamInvalidRange&) {
          Check(bits > TBitstreamReader::kMaxBits);
          Check(r.BitsLeft() == before);
          return false;
        }
        Check(bits <= TBitstreamReader::kMaxBits && r.BitsLeft() + uint64_t(bits) <= before);
        break;
      }
      case 1: {
        const uint64_t shown = r.ShowBits(arg);
        Check(r.GetBits(arg) == shown);
        break;
      }
      case 2: {
        const uint64_t before = r.BitsLeft();
        try {
          r.SkipBits(uint64_t(arg) * 5);
        } catch (const EBitstreamNotEnoughData&) {
          Check(r.BitsLeft() == before);
          return false;
        }
        break;
      }
      case 3: r.GetUE(); break;
      case 4: r.GetSE(); break;
      case 5: {
        TH26XBitstreamReader copy;
        copy.Assign(r);
        const int bits = arg % 57;
        uint64_t a = 0, b = 0;
        bool aRaised = false, bRaised = false;
        try {
          a = copy.GetBits(bits);
        } catch (const Exception&) {
          aRaised = true;
        }
        try {
          b = r.GetBits(bits);
        } catch (const Exception&) {
          bRaised = true;
        }
        Check(aRaised == bRaised && a == b && copy.BitsLeft() == r.BitsLeft());
        break;
      }
      case 6: r.ShowBits(arg); break;
      default: r.GetBit(); break;
    }
  } catch (const EBitstreamNotEnoughData&) {
    return false;
  } catch (const EBitstreamInvalidValue&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const size_t ops = std::min<size_t>(data[0] % 32, size - 1);
  const uint8_t* stream = data + 1 + ops;
  const size_t len = size - 1 - ops;
  try {
    TH26XBitstreamReader r(stream, len);
    for (size_t i = 0; i < ops; ++i) {
      const uint64_t before = r.BitsLeft();
      Run(r, data[1 + i]);
      Check(r.BitsLeft() <= before && r.BitsLeft() <= uint64_t(len) * 8);
    }
  } catch (const EBitstreamNotEnoughData&) {
    Check(len == 0);
  }
  return 0;
}
