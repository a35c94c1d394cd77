// The program's generic list: an ordered list of values that can keep itself sorted.
//
// Subclasses give the order by overriding Compare and may release what they hold by
// overriding FreeItem. A sorted list stays sorted only through Add, Insert and SetSorted:
// writing an element or Exchange does not re-sort. The order among equal elements is not
// defined (neither the sorted insert nor Sort is stable). No list locks itself.
#pragma once

#include <utility>
#include <vector>

#include "core/base/list_errors.h"

namespace ostravix {

enum TBinarySearchMode {
  bsmExact,       // an element equal to the value, else -1
  bsmNotGreater,  // the last element not greater than the value, else -1
  bsmNotSmaller,  // the first element not smaller than the value, else -1
  bsmNearest,     // the first element not smaller, or the last one when all are smaller
};

template <class T>
class TSimpleDataList {
public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  TSimpleDataList() = default;
  TSimpleDataList(const TSimpleDataList&) = default;
  TSimpleDataList& operator=(const TSimpleDataList&) = default;
  TSimpleDataList(TSimpleDataList&&) noexcept = default;
  TSimpleDataList& operator=(TSimpleDataList&&) noexcept = default;
  // Does not call FreeItem: during destruction C++ dispatches to this class's own, so a
  // subclass that releases its items clears itself in its own destructor.
  virtual ~TSimpleDataList() = default;

  bool Sorted() const { return sorted_; }
  // Turning sorting on sorts at once.
  virtual void SetSorted(bool value) {
    sorted_ = value;
    if (value) Sort();
  }

  // Negative, 0 or positive. The base answers 0: every list that sorts overrides it.
  virtual int Compare(const T& /*a*/, const T& /*b*/) const { return 0; }
  // Called for each element the list drops (Delete, Clear). The base does nothing.
  virtual void FreeItem(T& /*value*/) {}

  // Appends, or places by value when sorted; the element's index.
  virtual int Add(T value) {
    const int pos = sorted_ ? FindInsertPosition(value) : Count();
    items_.insert(items_.begin() + pos, std::move(value));
    return pos;
  }

  // A sorted list ignores index and places by value.
  virtual void Insert(int index, T value) {
    if (sorted_) {
      index = FindInsertPosition(value);
    } else if (index < 0 || index > Count()) {
      throw EListIndexError(index);
    }
    items_.insert(items_.begin() + index, std::move(value));
  }

  // The elements leave the list before FreeItem sees them, so code run by FreeItem never
  // finds a half-freed element in it.
  virtual void Clear() {
    std::vector<T> old;
    old.swap(items_);
    for (T& value : old) FreeItem(value);
  }

  virtual void Delete(int index) {
    T value = Extract(index);
    FreeItem(value);
  }

  virtual void Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[index1], items_[index2]);
  }

  virtual void Sort() {
    if (Count() >= 2) QuickSort(0, Count() - 1);
  }

  // Clear, then Add each of source's values in its order (a sorted list re-sorts them).
  // A list holding objects it frees must not take the values of another such list.
  virtual void Assign(const TSimpleDataList* source) {
    if (source == this) return;
    Clear();
    if (source == nullptr) return;
    for (const T& value : source->items_) Add(value);
  }
  void Assign(const TSimpleDataList& source) { Assign(&source); }

  // Removes the element without FreeItem and hands it to the caller.
  T Extract(int index) {
    CheckIndex(index);
    T value = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    return value;
  }

  int Count() const { return static_cast<int>(items_.size()); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  // Checked access; writing through the reference replaces the value without re-sorting.
  const T& Items(int index) const {
    CheckIndex(index);
    return items_[index];
  }
  T& Items(int index) {
    CheckIndex(index);
    return items_[index];
  }
  const T& operator[](int index) const { return Items(index); }
  T& operator[](int index) { return Items(index); }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  // The first index whose element satisfies predicate(element, value), -1 when none.
  template <class V, class Predicate>
  int IndexOfMatch(const V& value, Predicate predicate) const {
    for (int i = 0; i < Count(); ++i) {
      if (predicate(items_[i], value)) return i;
    }
    return -1;
  }

  // On a list sorted by comparer(element, value) (negative, 0, positive); -1 when empty.
  template <class V, class Comparer>
  int BinarySearch(const V& value, Comparer comparer, TBinarySearchMode mode) const {
    if (items_.empty()) return -1;
    int lo = -1;
    int hi = Count() - 1;
    while (lo < hi - 1) {
      const int mid = (lo + hi) / 2;
      if (comparer(items_[mid], value) < 0) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    const int c = comparer(items_[hi], value);
    switch (mode) {
      case bsmExact: return c == 0 ? hi : -1;
      case bsmNotGreater: return c <= 0 ? hi : hi - 1;
      case bsmNotSmaller: return c >= 0 ? hi : -1;
      case bsmNearest: return hi;
    }
    return -1;
  }
  int BinarySearch(const T& value, TBinarySearchMode mode) const {
    return BinarySearch(value, [this](const T& a, const T& b) { return Compare(a, b); }, mode);
  }

protected:
  // Before the first element found equal during the search (any of several equal ones).
  int FindInsertPosition(const T& value) const {
    int lo = -1;
    int hi = Count();
    while (lo < hi - 1) {
      const int mid = (lo + hi) / 2;
      const int c = Compare(items_[mid], value);
      if (c < 0) {
        lo = mid;
      } else {
        hi = mid;
        if (c == 0) break;
      }
    }
    return hi;
  }

  void CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EListIndexError(index);
  }

private:
  // Hoare partitioning on the middle value, recursing left and iterating right. The scan
  // bounds only matter for a comparison that is not a consistent order.
  void QuickSort(int left, int right) {
    do {
      int i = left;
      int j = right;
      const T pivot = items_[(left + right) / 2];
      do {
        while (i < right && Compare(items_[i], pivot) < 0) ++i;
        while (j > left && Compare(items_[j], pivot) > 0) --j;
        if (i <= j) {
          if (i != j) std::swap(items_[i], items_[j]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (left < j) QuickSort(left, j);
      left = i;
    } while (left < right);
  }

  std::vector<T> items_;
  bool sorted_ = false;
};

}  // namespace ostravix
