// A serializable list ("CO", "REC<i>") that owns its objects: dropping an element (Delete,
// Clear, a failed load, destruction) deletes it, and Assign gives the list copies of the
// source's objects, never the source's own, so the two lists stay independent.
#pragma once

#include <memory>

#include "core/serialization/serializable_lists.h"

namespace ostravix {

template <class T>
class TOwnedSerializableList : public TSerializableSimpleDataList<T*> {
  using Base = TSerializableSimpleDataList<T*>;

public:
  TOwnedSerializableList() = default;
  ~TOwnedSerializableList() override { this->Clear(); }
  TOwnedSerializableList(const TOwnedSerializableList&) = delete;
  TOwnedSerializableList& operator=(const TOwnedSerializableList&) = delete;

  void FreeItem(T*& Item) override {
    delete Item;
    Item = nullptr;
  }

  using Base::Add;
  // The list takes the object; it is freed also when adding fails.
  int Add(std::unique_ptr<T> Item) {
    const int index = Base::Add(Item.get());
    Item.release();
    return index;
  }

  using Base::Assign;
  // Clear, then a copy of each of the source's objects in its order.
  void Assign(const TSimpleDataList<T*>* Source) override {
    if (Source == this) return;
    this->Clear();
    if (Source == nullptr) return;
    for (const T* item : *Source) {
      if (item != nullptr) Add(CopyItem(*item));
    }
  }

protected:
  virtual std::unique_ptr<T> CopyItem(const T& Item) const = 0;
};

}  // namespace ostravix
