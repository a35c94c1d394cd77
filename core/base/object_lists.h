// Lists of objects: plain (owning or not), owning, kept sorted by address, and lockable.
//
// An owning list deletes an object when it drops it (Delete, Clear, Remove, destruction),
// never when an element is overwritten or extracted. A non-owning list never deletes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/base/data_list.h"

namespace ostravix {

template <class T>
class TSimpleObjectList : public TSimpleDataList<T*> {
  using Base = TSimpleDataList<T*>;

public:
  explicit TSimpleObjectList(bool ownsObjects) : OwnsObjects(ownsObjects) {}
  ~TSimpleObjectList() override { this->Clear(); }

  TSimpleObjectList(const TSimpleObjectList&) = delete;
  TSimpleObjectList& operator=(const TSimpleObjectList&) = delete;
  // The source is left empty; what this list held is dropped first.
  TSimpleObjectList(TSimpleObjectList&& other) noexcept
      : Base(std::move(other)), OwnsObjects(other.OwnsObjects) {}
  TSimpleObjectList& operator=(TSimpleObjectList&& other) noexcept {
    if (this != &other) {
      this->Clear();
      Base::operator=(std::move(other));
      OwnsObjects = other.OwnsObjects;
    }
    return *this;
  }

  bool OwnsObjects;

  void FreeItem(T*& value) override {
    if (OwnsObjects) delete value;
    value = nullptr;
  }

  using Base::Add;
  // For owning lists: the list takes the object (also when adding fails, it is freed).
  int Add(std::unique_ptr<T> object) {
    if (!OwnsObjects) throw std::logic_error("object list does not own its objects");
    const int index = Add(object.get());
    object.release();
    return index;
  }

  // By object identity; -1 when absent.
  virtual int IndexOf(const T* object) const {
    return this->IndexOfMatch(object, [](const T* element, const T* wanted) { return element == wanted; });
  }
  bool Contains(const T* object) const { return IndexOf(object) >= 0; }
  // Deletes the element (freeing it when owning); False, and nothing freed, when absent.
  virtual bool Remove(const T* object) {
    const int index = IndexOf(object);
    if (index < 0) return false;
    this->Delete(index);
    return true;
  }
};

template <class T>
class TSimpleObjectOwnerList : public TSimpleObjectList<T> {
public:
  TSimpleObjectOwnerList() : TSimpleObjectList<T>(true) {}
};

// Kept sorted by object address whatever SetSorted is asked, so IndexOf is a binary search.
template <class T>
class TSortedObjectList : public TSimpleObjectList<T> {
  using Base = TSimpleObjectList<T>;

public:
  explicit TSortedObjectList(bool ownsObjects) : Base(ownsObjects) { Base::SetSorted(true); }

  void SetSorted(bool /*value*/) override { Base::SetSorted(true); }

  int Compare(T* const& a, T* const& b) const override { return CompareAddress(a, b); }

  int IndexOf(const T* object) const override {
    return this->BinarySearch(object, &CompareAddress, bsmExact);
  }

private:
  static int CompareAddress(const T* a, const T* b) {
    const std::less<const T*> less;
    if (less(a, b)) return -1;
    return less(b, a) ? 1 : 0;
  }
};

// An object list with a lock of its own, which its operations do not take: users bracket
// their use with Lock/Unlock (or a std::lock_guard). The lock is re-entrant.
template <class T>
class TSimpleLockableObjectList : public TSimpleObjectList<T> {
public:
  explicit TSimpleLockableObjectList(bool ownsObjects) : TSimpleObjectList<T>(ownsObjects) {}

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

private:
  std::recursive_mutex mutex_;
};

}  // namespace ostravix
