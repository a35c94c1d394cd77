// A fixed set of translated texts, each named by its resource ("IDS_16000"), that readers on
// any thread take while a language-change handler reloads them. Empty until loaded.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/base/types.h"
#include "core/i18n/translation_data.h"

namespace ostravix {

template <size_t N>
class TTranslatedTexts {
public:
  explicit TTranslatedTexts(std::array<std::string_view, N> textIDs) : ids_(textIDs) {}

  // The text of the index-th resource name.
  String Text(size_t index) const {
    std::lock_guard<std::mutex> guard(lock_);
    return texts_.at(index);
  }

  // Looks every text up again. The lookups run outside the lock: they take the translation
  // data's own.
  void Load() {
    std::array<String, N> fresh;
    for (size_t i = 0; i < N; ++i) fresh[i] = GetLocalizedText(ids_[i]);
    std::lock_guard<std::mutex> guard(lock_);
    texts_ = std::move(fresh);
  }

  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    texts_ = {};
  }

private:
  const std::array<std::string_view, N> ids_;
  mutable std::mutex lock_;
  std::array<String, N> texts_;
};

}  // namespace ostravix
