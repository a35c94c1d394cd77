// Blocks of the records that write their own keys. Writers build each block fresh and
// answer empty bytes when building raised, so a record that cannot be written never sends
// half a block; readers never raise.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <utility>

#include "core/serialization/comm_params.h"

namespace ostravix {

template <class Fill>
TBytes BlockBytesOrEmpty(Fill&& fill) {
  try {
    TCommParams block;
    std::forward<Fill>(fill)(block);
    return block.ToBytes();
  } catch (const std::exception&) {
    return {};
  }
}

// Whether bytes that are no parameter block fail a load or read as an empty block.
enum class TBlockForm { MustParse, EmptyIfMalformed };

// Parses data and answers read(block); False when data is no block and form asks for one,
// or when parsing or reading raised.
template <class Read>
bool ReadBlock(std::span<const uint8_t> data, TBlockForm form, Read&& read) {
  try {
    TCommParams block;
    if (!block.DeserializeBorrowed(data.data(), data.size()) && form == TBlockForm::MustParse) return false;
    return std::forward<Read>(read)(block);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
