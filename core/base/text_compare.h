// Case-insensitive comparison of names.
//
// Parameter names fold only A-Z (TextEquals, HashTextNoCase). Command class names and
// session names share one case-insensitive order (CompareText, SameText); every such name in
// this system is ASCII, so folding A-Z gives a total order that treats letters without
// regard to case, which is all the callers rely on. Names that peers spell in any script,
// such as announced network and service names, use SameTextLocale and CompareTextLocale
// (core/base/text_helpers.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostravix {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Equal when both are the same text ignoring the case of A-Z.
bool TextEquals(std::string_view a, std::string_view b);

// FNV-style hash: start with the length, fold A-Z, XOR each unit and multiply by 16777619.
uint32_t HashTextNoCase(std::string_view s);

// Three-way comparison ignoring the case of A-Z: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);

inline bool SameText(std::string_view a, std::string_view b) { return TextEquals(a, b); }

// Hash and equality functors for unordered containers keyed by case-insensitive names.
struct TextNoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return HashTextNoCase(s); }
};
struct TextNoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return TextEquals(a, b); }
};
struct TextNoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

}  // namespace ostravix
