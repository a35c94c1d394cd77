// TPayloadBytes: a byte-array field for large payloads (video frames, pictures) that is
// loaded without a copy. On the wire it is a Bytes parameter, exactly as a TBytes field.
//
// Set by the sender it owns its bytes. Loaded from a block (field lists, LoadParams) it is
// a view of that block's value, and after TCommParams::DeserializeBorrowed that value is
// itself a view of the memory the block was read from (a connection's receive buffer).
// Lifetime rule: a loaded payload is valid while the block it was loaded from, and the
// memory that block borrows, live unchanged. Whoever keeps the payload longer calls Own()
// (or copies Data()) first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "core/base/types.h"

namespace ostravix {

class TPayloadBytes {
public:
  TPayloadBytes() = default;
  // Implicit, so a payload field is assigned from bytes like a TBytes one.
  TPayloadBytes(TBytes bytes) : owned_(std::move(bytes)) {}

  // A payload that refers to memory owned by someone else.
  static TPayloadBytes View(std::span<const uint8_t> data) {
    TPayloadBytes p;
    p.view_ = data;
    p.isView_ = true;
    return p;
  }

  std::span<const uint8_t> Data() const { return isView_ ? view_ : std::span<const uint8_t>(owned_); }
  const uint8_t* data() const { return Data().data(); }
  size_t size() const { return Data().size(); }
  bool empty() const { return size() == 0; }
  bool IsView() const { return isView_; }

  // Copies viewed bytes into storage of its own; nothing to do when already owned.
  void Own() {
    if (!isView_) return;
    owned_.assign(view_.begin(), view_.end());
    view_ = {};
    isView_ = false;
  }

  friend bool operator==(const TPayloadBytes& a, const TPayloadBytes& b) {
    const auto x = a.Data();
    const auto y = b.Data();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
  }

private:
  TBytes owned_;
  std::span<const uint8_t> view_;
  bool isView_ = false;
};

}  // namespace ostravix
