// A dictionary of values by object identifier, with the list-error behaviour of the
// program's other dictionaries: adding a present key raises EDuplicateItem, reading an
// absent one EItemNotFound. No lock of its own.
#pragma once

#include <unordered_map>
#include <utility>

#include "core/base/list_errors.h"
#include "core/serialization/quid.h"

namespace ostravix {

template <class T>
class TQUIDIndexedDictionary {
  using Map = std::unordered_map<TQUID, T>;

public:
  using const_iterator = typename Map::const_iterator;

  // Raises EDuplicateItem, the dictionary unchanged, when the key is present.
  void Add(const TQUID& key, T value) {
    if (!map_.try_emplace(key, std::move(value)).second) throw EDuplicateItem();
  }
  void AddOrSetValue(const TQUID& key, T value) { map_.insert_or_assign(key, std::move(value)); }
  // False when absent.
  bool Remove(const TQUID& key) { return map_.erase(key) != 0; }
  void Clear() { map_.clear(); }

  bool ContainsKey(const TQUID& key) const { return map_.find(key) != map_.end(); }
  bool TryGetValue(const TQUID& key, T& value) const {
    const auto it = map_.find(key);
    if (it == map_.end()) return false;
    value = it->second;
    return true;
  }
  // Raises EItemNotFound for an absent key.
  const T& Items(const TQUID& key) const {
    const auto it = map_.find(key);
    if (it == map_.end()) throw EItemNotFound();
    return it->second;
  }
  int Count() const { return static_cast<int>(map_.size()); }

  // Pairs of key and value, in no defined order.
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }

private:
  Map map_;
};

}  // namespace ostravix
