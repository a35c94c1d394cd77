// Enumerations whose value names travel: field lists write an enumeration as the declared
// name of its value ("seOK"), so every such enumeration is declared with its name table.
//
//   QRV_ENUM(TServerError, uint8_t, seOK, seErrorDecoding, seNotFound);
//
// declares `enum TServerError : uint8_t { seOK, seErrorDecoding, seNotFound }` and, from the
// same text, the table {"seOK", "seErrorDecoding", "seNotFound"}, so the two cannot drift.
// Ordinals run from 0 in declaration order. A protocol that skips an ordinal says so with a
// decimal value, as C++ does, and the skipped ordinal has no name (a gap):
//
//   QRV_ENUM(TSessionError, uint8_t, seOK, seBusy, seErrorDecoding = 4, seError);
//
// gives seErrorDecoding 4 and seError 5; EnumName of 3 is empty and no text reads as 3.
// Values only ever rise (no aliases) and stay below kMaxEnumOrdinals; any other form of
// value is refused. QRV_ENUM_CLASS declares a scoped enumeration. Both belong at namespace
// scope: the table is found by argument-dependent lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// Ordinals span at most this many values, so a gap cannot blow up a name table.
inline constexpr long kMaxEnumOrdinals = 1024;

constexpr bool IsIdentifierChar(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One enumerator: "name" or "name = decimal". value is -1 when none is given; valid is false
// for any other form.
struct TEnumerator {
  std::string_view name;
  long value = -1;
  bool valid = false;
};

constexpr TEnumerator ParseEnumerator(std::string_view item) {
  TEnumerator e;
  const size_t equals = item.find('=');
  e.name = TrimSpaces(item.substr(0, equals));
  if (e.name.empty() || (e.name.front() >= '0' && e.name.front() <= '9')) return e;
  for (char c : e.name) {
    if (!IsIdentifierChar(c)) return e;
  }
  if (equals != std::string_view::npos) {
    const std::string_view digits = TrimSpaces(item.substr(equals + 1));
    if (digits.empty()) return e;
    long v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return e;
      v = v * 10 + (c - '0');
      if (v >= kMaxEnumOrdinals) return e;
    }
    e.value = v;
  }
  e.valid = true;
  return e;
}

// Calls fn(name, ordinal) per enumerator; false when one is malformed, repeats or lowers an
// ordinal, or reaches kMaxEnumOrdinals.
template <class Fn>
constexpr bool ForEachOrdinal(std::string_view list, Fn&& fn) {
  bool ok = CountEnumerators(list) > 0;
  long next = 0;
  ForEachEnumerator(list, [&](std::string_view item) {
    const TEnumerator e = ParseEnumerator(item);
    if (!e.valid || (e.value >= 0 && e.value < next) || next >= kMaxEnumOrdinals) {
      ok = false;
      return;
    }
    const long ordinal = e.value >= 0 ? e.value : next;
    if (ok) fn(e.name, static_cast<size_t>(ordinal));
    next = ordinal + 1;
  });
  return ok;
}

constexpr bool ValidEnumerators(std::string_view list) {
  return ForEachOrdinal(list, [](std::string_view, size_t) {});
}

// The table's size: the highest ordinal plus one (1 for a list that is refused anyway).
constexpr size_t OrdinalSpan(std::string_view list) {
  size_t span = 0;
  if (!ForEachOrdinal(list, [&](std::string_view, size_t ordinal) { span = ordinal + 1; })) return 1;
  return span;
}

template <size_t N>
constexpr std::array<std::string_view, N> ParseEnumerators(std::string_view list) {
  std::array<std::string_view, N> names{};
  ForEachOrdinal(list, [&](std::string_view name, size_t ordinal) {
    if (ordinal < N) names[ordinal] = name;
  });
  return names;
}

}  // namespace enum_detail

// An enumeration declared with QRV_ENUM or QRV_ENUM_CLASS.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { QrvEnumNames(e); };

// The declared value names, indexed by ordinal; a gap's entry is empty.
template <NamedEnum E>
constexpr auto EnumNames() {
  return QrvEnumNames(E{});
}

// The number of ordinals, gaps included: the highest ordinal plus one.
template <NamedEnum E>
constexpr size_t EnumCount() {
  return EnumNames<E>().size();
}

// The declared name of a value; empty for a gap and for a value outside the enumeration.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
  constexpr auto names = EnumNames<E>();
  const auto ordinal = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
  return ordinal < names.size() ? names[ordinal] : std::string_view{};
}

// The value whose declared name is name (A-Z case ignored: writers send the exact name).
// False, and value unchanged, for any other text (the empty text included: gaps have none).
template <NamedEnum E>
bool EnumFromName(std::string_view name, E& value) {
  constexpr auto names = EnumNames<E>();
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty() && TextEquals(names[i], name)) {
      value = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

// The value of a declared ordinal; false, and value unchanged, for a gap or an ordinal
// outside the enumeration.
template <NamedEnum E>
bool EnumFromOrdinal(int64_t ordinal, E& value) {
  if (ordinal < 0 || ordinal >= static_cast<int64_t>(EnumCount<E>()) || EnumNames<E>()[size_t(ordinal)].empty()) {
    return false;
  }
  value = static_cast<E>(ordinal);
  return true;
}

}  // namespace ostravix

#define QRV_ENUM_NAMES_(Name, ...)                                                          \
  static_assert(::ostravix::enum_detail::ValidEnumerators(#__VA_ARGS__),                    \
                "QRV_ENUM takes plain enumerators or rising decimal values: names travel"); \
  [[maybe_unused]] constexpr auto QrvEnumNames(Name) {                                      \
    return ::ostravix::enum_detail::ParseEnumerators<                                      \
        ::ostravix::enum_detail::OrdinalSpan(#__VA_ARGS__)>(#__VA_ARGS__);                  \
  }

#define QRV_ENUM(Name, Underlying, ...)       \
  enum Name : Underlying { __VA_ARGS__ };     \
  QRV_ENUM_NAMES_(Name, __VA_ARGS__)

#define QRV_ENUM_CLASS(Name, Underlying, ...) \
  enum class Name : Underlying { __VA_ARGS__ }; \
  QRV_ENUM_NAMES_(Name, __VA_ARGS__)
