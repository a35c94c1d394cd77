// Lists that travel as their own block: Integer "CO" = the number of elements, then one
// Bytes "REC<i>" per element, i from 0, holding that element's bytes (SerializeItem).
//
// A list of records (types with a field list) needs nothing more: each element's bytes are
// its field-list block. A list of any other type overrides SerializeItem and
// DeserializeItem, as the string and date-time lists below do.
//
// Loading is peer input. The load adds elements one at a time, in order, and stops with
// False at the first entry that is missing, mistyped or does not load, keeping the elements
// added before it; so "CO" needs no bound of its own (nothing is reserved from it, and no
// more elements load than the block has entries). A "CO" of 0 or below loads an empty list.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <utility>

#include "core/serialization/comm_params.h"
#include "core/base/data_list.h"
#include "core/serialization/record_serialization.h"
#include "core/base/types.h"

namespace ostravix {

namespace list_detail {

// "REC" followed by the index in decimal.
std::string ItemName(int index);

}  // namespace list_detail

template <class T>
class TSerializableSimpleDataList : public TSimpleDataList<T> {
public:
  // An element's bytes: a record's field-list block; empty for types without a field list.
  virtual TBytes SerializeItem(const T& value) const {
    if constexpr (HasOwnFieldList<T>) {
      return SerializeRecord(value);
    } else {
      (void)value;
      return {};
    }
  }

  // Loads value from an element's bytes: a record by its field list; False for types
  // without one.
  virtual bool DeserializeItem(T& value, std::span<const uint8_t> data) {
    if constexpr (HasOwnFieldList<T>) {
      return DeserializeRecord(value, data);
    } else {
      (void)value;
      (void)data;
      return false;
    }
  }

  // Appends "CO" and the elements' entries to params. False when an exception occurred: the
  // parameters appended before it stay.
  virtual bool SaveParams(TCommParams& params) const {
    try {
      params.CreateIntegerParam("CO", this->Count());
      for (int i = 0; i < this->Count(); ++i) {
        params.CreateBytesParam(list_detail::ItemName(i), SerializeItem(this->Items(i)));
      }
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // Clears the list, then adds the elements of params (see the top of this file). A block
  // without "CO" holds an empty list.
  virtual bool LoadParams(TCommParams& params) {
    try {
      this->Clear();
      const int32_t count = params.ReadIntegerParam("CO", true, 0);
      for (int32_t i = 0; i < count; ++i) {
        if (!LoadItem(params.ReadBytesView(list_detail::ItemName(i)))) return false;
      }
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  virtual TBytes Serialize() const {
    TCommParams block;
    SaveParams(block);
    return block.ToBytes();
  }

  // Bytes that do not parse load like an empty block: an empty list and True.
  virtual bool Deserialize(std::span<const uint8_t> data) {
    TCommParams block;
    block.DeserializeBorrowed(data.data(), data.size());
    return LoadParams(block);
  }

private:
  // A fresh element that does not load is released (FreeItem) rather than added.
  bool LoadItem(std::span<const uint8_t> data) {
    T value{};
    bool loaded = false;
    try {
      loaded = DeserializeItem(value, data);
    } catch (...) {
      this->FreeItem(value);
      throw;
    }
    if (!loaded) {
      this->FreeItem(value);
      return false;
    }
    this->Add(std::move(value));
    return true;
  }
};

// Strings ordered ignoring case; each element is a block holding the String "Data".
class TSerializableStringList : public TSerializableSimpleDataList<String> {
public:
  int Compare(const String& a, const String& b) const override;
  TBytes SerializeItem(const String& value) const override;
  // False when the bytes hold no String "Data".
  bool DeserializeItem(String& value, std::span<const uint8_t> data) override;
};

// Date-times in time order; each element is a block holding the DateTime "Data".
class TSerializableDateTimeList : public TSerializableSimpleDataList<TDateTime> {
public:
  int Compare(const TDateTime& a, const TDateTime& b) const override;
  TBytes SerializeItem(const TDateTime& value) const override;
  // False when the bytes hold no DateTime "Data".
  bool DeserializeItem(TDateTime& value, std::span<const uint8_t> data) override;
};

}  // namespace ostravix
