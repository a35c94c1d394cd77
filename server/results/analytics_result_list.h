// The lists in which an engine reports a frame's objects, counters and zones, each with the
// size of the picture its coordinates are given in. A list's block:
//
//   "Width" (Integer) | "Height" (Integer) | "CO" (Integer) | "REC0" ... (Bytes)
//
// where each "REC<i>" holds a block with the single Bytes "Data": the item's own block.
// Loading needs "Width" and "Height"; an item whose wrapper block parses is added whatever
// its own block loads.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include "server/results/owned_serializable_list.h"

namespace ostravix {

// T: a TSerializableObject whose copy constructor copies deeply (Create (Source)).
template <class T>
class TAnalyticsResultList : public TOwnedSerializableList<T> {
  using Base = TOwnedSerializableList<T>;

public:
  using Base::Assign;
  // Copies of the source's items, then its Width and Height when it is a list of this kind.
  void Assign(const TSimpleDataList<T*>* Source) override {
    Base::Assign(Source);
    if (const auto* list = dynamic_cast<const TAnalyticsResultList*>(Source)) {
      Width = list->Width;
      Height = list->Height;
    }
  }

  bool SaveParams(TCommParams& Params) const override {
    try {
      Params.CreateIntegerParam("Width", Width);
      Params.CreateIntegerParam("Height", Height);
    } catch (const std::exception&) {
      return false;
    }
    return Base::SaveParams(Params);
  }

  bool LoadParams(TCommParams& Params) override {
    try {
      Width = Params.ReadIntegerParam("Width");
      Height = Params.ReadIntegerParam("Height");
    } catch (const std::exception&) {
      return false;
    }
    return Base::LoadParams(Params);
  }

  TBytes SerializeItem(T* const& Item) const override {
    TCommParams block;
    block.CreateBytesParam("Data", Item != nullptr ? Item->Serialize() : TBytes());
    return block.ToBytes();
  }

  bool DeserializeItem(T*& Item, std::span<const uint8_t> Data) override {
    TCommParams block;
    if (!block.DeserializeBorrowed(Data.data(), Data.size())) return false;
    Item = new T();
    Item->Deserialize(block.ReadBytesView("Data", true));
    return true;
  }

  // The size in pixels of the picture the items' coordinates refer to.
  int32_t Width = 0;
  int32_t Height = 0;

protected:
  std::unique_ptr<T> CopyItem(const T& Item) const override { return std::make_unique<T>(Item); }
};

}  // namespace ostravix
