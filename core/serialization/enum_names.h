// Enumerations whose value names travel: field lists write an enumeration as the declared
// name of its value ("seOK"), so every such enumeration is declared with its name table.
//
//   QRV_ENUM(TServerError, uint8_t, seOK, seErrorDecoding, seNotFound);
//
// declares `enum TServerError : uint8_t { seOK, seErrorDecoding, seNotFound }` and, from the
// same text, the table {"seOK", "seErrorDecoding", "seNotFound"}, so the two cannot drift.
// Ordinals run from 0 in declaration order (an enumeration with explicit values has no
// names on the wire and is refused). QRV_ENUM_CLASS declares a scoped enumeration.
// Both belong at namespace scope: the table is found by argument-dependent lookup.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "core/base/text_compare.h"

namespace ostravix {
namespace enum_detail {

constexpr std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Calls fn(name) for each comma-separated name of an enumerator list; a trailing comma
// adds nothing.
template <class Fn>
constexpr void ForEachEnumerator(std::string_view list, Fn&& fn) {
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view name = TrimSpaces(list.substr(0, comma));
    if (comma == std::string_view::npos) {
      if (!name.empty()) fn(name);
      return;
    }
    fn(name);
    list.remove_prefix(comma + 1);
  }
}

constexpr size_t CountEnumerators(std::string_view list) {
  size_t n = 0;
  ForEachEnumerator(list, [&](std::string_view) { ++n; });
  return n;
}

// Every enumerator a plain identifier: no "= value", none empty.
constexpr bool PlainEnumerators(std::string_view list) {
  bool ok = CountEnumerators(list) > 0;
  ForEachEnumerator(list, [&](std::string_view name) {
    if (name.empty()) ok = false;
    for (char c : name) {
      const bool ident = c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!ident) ok = false;
    }
  });
  return ok;
}

template <size_t N>
constexpr std::array<std::string_view, N> ParseEnumerators(std::string_view list) {
  std::array<std::string_view, N> names{};
  size_t i = 0;
  ForEachEnumerator(list, [&](std::string_view name) { names[i++] = name; });
  return names;
}

}  // namespace enum_detail

// An enumeration declared with QRV_ENUM or QRV_ENUM_CLASS.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { QrvEnumNames(e); };

// The declared value names, indexed by ordinal.
template <NamedEnum E>
constexpr auto EnumNames() {
  return QrvEnumNames(E{});
}

template <NamedEnum E>
constexpr size_t EnumCount() {
  return EnumNames<E>().size();
}

// The declared name of a value; empty for a value outside the enumeration.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
  constexpr auto names = EnumNames<E>();
  const auto ordinal = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
  return ordinal < names.size() ? names[ordinal] : std::string_view{};
}

// The value whose declared name is name (A-Z case ignored: writers send the exact name).
// False, and value unchanged, for any other text.
template <NamedEnum E>
bool EnumFromName(std::string_view name, E& value) {
  constexpr auto names = EnumNames<E>();
  for (size_t i = 0; i < names.size(); ++i) {
    if (TextEquals(names[i], name)) {
      value = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

}  // namespace ostravix

#define QRV_ENUM_NAMES_(Name, ...)                                                          \
  static_assert(::ostravix::enum_detail::PlainEnumerators(#__VA_ARGS__),                    \
                "QRV_ENUM takes plain enumerators: ordinals run from 0, names travel");     \
  [[maybe_unused]] constexpr auto QrvEnumNames(Name) {                                      \
    return ::ostravix::enum_detail::ParseEnumerators<                                      \
        ::ostravix::enum_detail::CountEnumerators(#__VA_ARGS__)>(#__VA_ARGS__);             \
  }

#define QRV_ENUM(Name, Underlying, ...)       \
  enum Name : Underlying { __VA_ARGS__ };     \
  QRV_ENUM_NAMES_(Name, __VA_ARGS__)

#define QRV_ENUM_CLASS(Name, Underlying, ...) \
  enum class Name : Underlying { __VA_ARGS__ }; \
  QRV_ENUM_NAMES_(Name, __VA_ARGS__)
