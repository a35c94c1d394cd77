// Cross-cutting value types of the core library.
//
// String is UTF-8 text. AnsiString is 8-bit text kept apart as its own type, because the
// wire keeps the two apart (parameter types 8 and 7). TDateTime is a day count since
// 1899-12-30 with the time of day as the fraction; it is its own type so that a date never
// travels as a plain Double by accident.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace ostravix {

using String = std::string;

// An allocator whose value-initialisation is default-initialisation: resizing a byte array
// that is about to be overwritten does not zero it first (frames are large).
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using TBytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

// 8-bit text (Windows-1252 where it must be converted). Behaves as a std::string but is a
// distinct type, so overloads and field visitors can tell it from String.
class AnsiString : public std::string {
public:
  AnsiString() = default;
  explicit AnsiString(std::string s) : std::string(std::move(s)) {}
  explicit AnsiString(std::string_view s) : std::string(s) {}
  explicit AnsiString(const char* s) : std::string(s) {}
  AnsiString(const char* s, size_t n) : std::string(s, n) {}

  const std::string& str() const { return *this; }
};

// OLE Automation date: days since 30 December 1899, time of day as the fraction.
struct TDateTime {
  double Value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double v) : Value(v) {}

  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.Value == b.Value; }
  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.Value <=> b.Value; }
};

}  // namespace ostravix
