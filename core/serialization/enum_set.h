// TSet<E>: a set of values of a named enumeration, stored as the original's sets are, since
// field lists carry a set as its storage bytes: value k is bit k % 8 of byte k / 8, in as
// many bytes as the enumeration needs (a 3-byte set takes 4 bytes).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "core/serialization/enum_names.h"

namespace ostravix {

constexpr size_t SetStorageSize(size_t valueCount) {
  const size_t bytes = valueCount == 0 ? 1 : (valueCount + 7) / 8;
  return bytes == 3 ? 4 : bytes;
}

template <NamedEnum E>
class TSet {
public:
  static constexpr size_t kValueCount = EnumCount<E>();
  static constexpr size_t kStorageSize = SetStorageSize(kValueCount);

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }

  // The set held in stored bytes: missing bytes read as zero; extra bytes, and bits past
  // the last value, are dropped so that no member lies outside the enumeration.
  static TSet FromBytes(std::span<const uint8_t> data) {
    TSet s;
    for (size_t i = 0; i < kStorageSize && i < data.size(); ++i) s.bits_[i] = data[i];
    s.DropBitsPastLastValue();
    return s;
  }
  std::span<const uint8_t> Bytes() const { return bits_; }

  constexpr bool Contains(E v) const {
    const size_t k = Ordinal(v);
    return k < kValueCount && (bits_[k / 8] >> (k % 8)) & 1;
  }
  constexpr TSet& Include(E v) {
    const size_t k = Ordinal(v);
    if (k < kValueCount) bits_[k / 8] |= uint8_t(1u << (k % 8));
    return *this;
  }
  constexpr TSet& Exclude(E v) {
    const size_t k = Ordinal(v);
    if (k < kValueCount) bits_[k / 8] &= uint8_t(~(1u << (k % 8)));
    return *this;
  }
  constexpr bool IsEmpty() const {
    for (uint8_t b : bits_) {
      if (b != 0) return false;
    }
    return true;
  }

  friend constexpr bool operator==(const TSet&, const TSet&) = default;
  friend constexpr TSet operator+(TSet a, const TSet& b) {
    for (size_t i = 0; i < kStorageSize; ++i) a.bits_[i] |= b.bits_[i];
    return a;
  }
  friend constexpr TSet operator*(TSet a, const TSet& b) {
    for (size_t i = 0; i < kStorageSize; ++i) a.bits_[i] &= b.bits_[i];
    return a;
  }
  friend constexpr TSet operator-(TSet a, const TSet& b) {
    for (size_t i = 0; i < kStorageSize; ++i) a.bits_[i] &= uint8_t(~b.bits_[i]);
    return a;
  }

private:
  static constexpr size_t Ordinal(E v) {
    return static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(v);
  }
  constexpr void DropBitsPastLastValue() {
    for (size_t k = kValueCount; k < kStorageSize * 8; ++k) bits_[k / 8] &= uint8_t(~(1u << (k % 8)));
  }

  std::array<uint8_t, kStorageSize> bits_{};
};

}  // namespace ostravix
