#include "core/serialization/quid.h"

#include <algorithm>

#include "core/base/utf8.h"

namespace ostravix {
namespace {

// Stored byte shown by each pair of text digits: the three numbers most significant byte
// first, then the eight bytes in storage order.
constexpr std::array<uint8_t, 16> kTextOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// Text pairs after which a "-" stands.
constexpr bool HyphenAfterPair(size_t pair) { return pair == 3 || pair == 5 || pair == 7 || pair == 9; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TQUID::IsEmpty() const {
  return std::all_of(Data.begin(), Data.end(), [](uint8_t b) { return b == 0; });
}

String TQUID::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  String text;
  text.reserve(kTextLength);
  for (size_t pair = 0; pair < kTextOrder.size(); ++pair) {
    const uint8_t b = Data[kTextOrder[pair]];
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    if (HyphenAfterPair(pair)) text += '-';
  }
  return text;
}

bool TQUID::FromString(std::string_view text) {
  Clear();
  // Characters are UTF-16 units; before the first non-ASCII one they are also bytes.
  if (Utf16Length(text) != kTextLength) return false;
  size_t at = 0;
  for (size_t pair = 0; pair < kTextOrder.size(); ++pair) {
    const int hi = HexValue(text[at]);
    if (hi < 0) return false;
    const int lo = HexValue(text[at + 1]);
    if (lo < 0) return false;
    Data[kTextOrder[pair]] = static_cast<uint8_t>(hi << 4 | lo);
    at += 2;
    if (HyphenAfterPair(pair)) {
      if (text[at] != '-') return false;
      ++at;
    }
  }
  return true;
}

TQUID TQUID::CreateNew(std::string_view text) {
  TQUID q;
  q.FromString(text);
  return q;
}

TBytes TQUID::ToBytes() const { return TBytes(Data.begin(), Data.end()); }

bool TQUID::FromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() != Data.size()) return false;
  std::copy(bytes.begin(), bytes.end(), Data.begin());
  return true;
}

}  // namespace ostravix

size_t std::hash<ostravix::TQUID>::operator()(const ostravix::TQUID& q) const noexcept {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(q.Data.data()), q.Data.size()));
}
