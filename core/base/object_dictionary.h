// A dictionary from names to objects. Keys compare ignoring the case of A-Z, as parameter
// names do; a key keeps the spelling it was first added with. An owning dictionary deletes
// the objects it drops (Remove, a replaced value, Clear, destruction), not extracted ones.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/base/list_errors.h"
#include "core/base/text_compare.h"
#include "core/base/types.h"

namespace ostravix {

template <class T>
class TStringIndexedObjectDictionary {
  using Map = std::unordered_map<String, T*, TextNoCaseHash, TextNoCaseEqual>;

public:
  using iterator = typename Map::const_iterator;

  explicit TStringIndexedObjectDictionary(bool ownsObjects) : OwnsObjects(ownsObjects) {}
  ~TStringIndexedObjectDictionary() { Clear(); }
  TStringIndexedObjectDictionary(const TStringIndexedObjectDictionary&) = delete;
  TStringIndexedObjectDictionary& operator=(const TStringIndexedObjectDictionary&) = delete;

  const bool OwnsObjects;

  // Raises EDuplicateItem when the key is present (the object then stays the caller's).
  void Add(std::string_view key, T* value) {
    if (map_.find(key) != map_.end()) throw EDuplicateItem();
    map_.emplace(String(key), value);
  }

  // Adds, or replaces the value of a present key (freeing the old one when owning).
  void AddOrSetValue(std::string_view key, T* value) {
    auto it = map_.find(key);
    if (it == map_.end()) {
      map_.emplace(String(key), value);
      return;
    }
    T* old = std::exchange(it->second, value);
    if (old != value) Free(old);
  }

  // False when absent.
  bool Remove(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    T* value = it->second;
    map_.erase(it);
    Free(value);
    return true;
  }

  // Removes without freeing and hands the object over; nullptr when absent.
  T* Extract(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    T* value = it->second;
    map_.erase(it);
    return value;
  }

  bool TryGetValue(std::string_view key, T*& value) const {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    value = it->second;
    return true;
  }
  bool ContainsKey(std::string_view key) const { return map_.find(key) != map_.end(); }

  // Raises EItemNotFound for an absent key.
  T* Items(std::string_view key) const {
    auto it = map_.find(key);
    if (it == map_.end()) throw EItemNotFound();
    return it->second;
  }
  T* operator[](std::string_view key) const { return Items(key); }

  int Count() const { return static_cast<int>(map_.size()); }

  void Clear() {
    Map old;
    old.swap(map_);
    for (auto& entry : old) Free(entry.second);
  }

  // Pairs of key and object, in no defined order.
  iterator begin() const { return map_.begin(); }
  iterator end() const { return map_.end(); }

private:
  void Free(T* value) {
    if (OwnsObjects) delete value;
  }

  Map map_;
};

}  // namespace ostravix
