// Records that write their own keys under a key path. One declaration per record lists its
// entries in writing order, each with the modes that write it and the value read when its
// key is missing; the writer, the reader and the read defaults all walk it:
//
//   constexpr auto kLens = KeyLayout<TCameraDataLens>(
//       Key("LensType", &TCameraDataLens::LensType, kFV, ltNormal),   // Integer ordinal
//       Key("Data", &TCameraDataLens::LensData, kFV));                // Bytes
//   QRV_KEY_PATH_CODEC(TCameraDataLens, kLens)
//
// A key is the prefix followed by the entry's name: prefixes go through the block's dotted
// prefix, which adds nothing in any block this system makes, so a key path's names are run
// together ("General" "Connection" "Address" is GeneralConnectionAddress). Entries:
//
//   Key(name, field, modes, default)  one parameter, typed by the field (table below)
//   Sub(name, field, layout)          a sub-record under prefix + name, by its own layout;
//                                     its entries carry their own modes
//   OwnKeys(name, field, modes)       a value with SaveParams/ReadParams of its own under
//                                     prefix + name (TScale, TVirtualIOData, TEventActions)
//   Element(name, field, index)       one element of a std::array field, written always
//
//   field type            parameter   read when missing or of another type
//   bool                  Boolean     the default
//   int32_t               Integer     the default
//   int64_t               Int64       the default
//   float, TLatLngValue   Single      the default
//   double                Double      the default
//   String                String      the default text, or a lookup run at each read
//   TBytes                Bytes       empty
//   TQUID                 Bytes       its 16 stored bytes; cleared, then set only from
//                                     exactly 16 bytes
//   an enumeration        Integer     its ordinal; the low byte of what is read, unchecked
//
// Every key is optional, so a read never fails on content; only the block's own lookups
// raise (a block holding two names equal ignoring case).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/lat_lng.h"
#include "core/serialization/quid.h"
#include "model/cameras/camera_types.h"

namespace ostravix::key_layout {

// The modes that write an entry, one bit per TCameraDataSerializationMode.
using TModes = uint8_t;
inline constexpr TModes kF = 1u << cdsFull;
inline constexpr TModes kV = 1u << cdsView;
inline constexpr TModes kX = 1u << cdsFilters;
inline constexpr TModes kFV = kF | kV;
inline constexpr TModes kFVX = kF | kV | kX;

// A mode this build does not know writes nothing.
constexpr bool WrittenIn(TModes modes, TCameraDataSerializationMode mode) {
  return static_cast<uint8_t>(mode) <= cdsFilters && ((modes >> static_cast<uint8_t>(mode)) & 1u) != 0;
}

inline std::string KeyOf(const std::string& prefix, std::string_view name) {
  std::string key = prefix;
  key.append(name);
  return key;
}

// A String's read default: a fixed text, or a lookup of a text that follows the language.
struct TTextDefault {
  constexpr TTextDefault() = default;
  constexpr TTextDefault(const char* fixed) : text(fixed) {}    // NOLINT: a plain text default
  constexpr TTextDefault(String (*find)()) : lookup(find) {}    // NOLINT: a looked-up default
  String Value() const { return lookup != nullptr ? lookup() : String(text); }

  std::string_view text;
  String (*lookup)() = nullptr;
};

// No default at all: the value type's empty one.
struct TNoDefault {};

template <class T>
struct TValue;

template <class T, class D, auto Create, auto ReadParam>
struct TTypedValue {
  using Default = D;
  static void Write(TCommParams& p, std::string_view k, const T& v) { (p.*Create)(k, v); }
  static void Read(TCommParams& p, std::string_view k, T& v, const D& d) { v = (p.*ReadParam)(k, true, d); }
};

template <>
struct TValue<bool> : TTypedValue<bool, bool, &TCommParams::CreateBooleanParam, &TCommParams::ReadBooleanParam> {};
template <>
struct TValue<int32_t>
    : TTypedValue<int32_t, int32_t, &TCommParams::CreateIntegerParam, &TCommParams::ReadIntegerParam> {};
template <>
struct TValue<int64_t> : TTypedValue<int64_t, int64_t, &TCommParams::CreateInt64Param, &TCommParams::ReadInt64Param> {
};
template <>
struct TValue<float> : TTypedValue<float, float, &TCommParams::CreateSingleParam, &TCommParams::ReadSingleParam> {};
template <>
struct TValue<double> : TTypedValue<double, double, &TCommParams::CreateDoubleParam, &TCommParams::ReadDoubleParam> {
};

template <>
struct TValue<TLatLngValue> {
  using Default = float;
  static void Write(TCommParams& p, std::string_view k, TLatLngValue v) { p.CreateSingleParam(k, v.AsSingle()); }
  static void Read(TCommParams& p, std::string_view k, TLatLngValue& v, float d) { v = p.ReadSingleParam(k, true, d); }
};

template <>
struct TValue<String> {
  using Default = TTextDefault;
  static void Write(TCommParams& p, std::string_view k, const String& v) { p.CreateStringParam(k, v); }
  static void Read(TCommParams& p, std::string_view k, String& v, const TTextDefault& d) {
    v = p.ReadStringParam(k, true, d.Value());
  }
};

template <>
struct TValue<TBytes> {
  using Default = TNoDefault;
  static void Write(TCommParams& p, std::string_view k, const TBytes& v) {
    p.CreateBytesParam(k, std::span<const uint8_t>(v));
  }
  static void Read(TCommParams& p, std::string_view k, TBytes& v, TNoDefault) { v = p.ReadBytesParam(k, true); }
};

template <>
struct TValue<TQUID> {
  using Default = TNoDefault;
  static void Write(TCommParams& p, std::string_view k, const TQUID& v) { p.CreateBytesParam(k, v.ToBytes()); }
  // The identifier's own FromBytes leaves it unchanged on a wrong length: empty it first.
  static void Read(TCommParams& p, std::string_view k, TQUID& v, TNoDefault) {
    v.Clear();
    v.FromBytes(p.ReadBytesView(k, true));
  }
};

// Unknown ordinals round-trip: the low byte is kept whatever its value.
template <class E>
  requires std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, uint8_t>
struct TValue<E> {
  using Default = E;
  static void Write(TCommParams& p, std::string_view k, E v) { p.CreateIntegerParam(k, static_cast<int32_t>(v)); }
  static void Read(TCommParams& p, std::string_view k, E& v, E d) {
    v = static_cast<E>(static_cast<uint8_t>(p.ReadIntegerParam(k, true, static_cast<int32_t>(d))));
  }
};

template <class R, class T>
struct TKey {
  std::string_view name;
  T R::*field;
  TModes modes;
  typename TValue<T>::Default missing;

  void Save(const R& r, TCommParams& p, const std::string& prefix, TCameraDataSerializationMode mode) const {
    if (WrittenIn(modes, mode)) TValue<T>::Write(p, KeyOf(prefix, name), r.*field);
  }
  void Read(R& r, TCommParams& p, const std::string& prefix) const {
    TValue<T>::Read(p, KeyOf(prefix, name), r.*field, missing);
  }
};

template <class R, class T>
constexpr TKey<R, T> Key(std::string_view name, T R::*field, TModes modes,
                         std::type_identity_t<typename TValue<T>::Default> missing = {}) {
  return {name, field, modes, missing};
}

template <class R, class N, class L>
struct TSub {
  std::string_view name;
  N R::*field;
  const L* layout;

  void Save(const R& r, TCommParams& p, const std::string& prefix, TCameraDataSerializationMode mode) const {
    layout->Save(r.*field, p, KeyOf(prefix, name), mode);
  }
  void Read(R& r, TCommParams& p, const std::string& prefix) const {
    layout->Read(r.*field, p, KeyOf(prefix, name));
  }
};

template <class R, class N, class L>
constexpr TSub<R, N, L> Sub(std::string_view name, N R::*field, const L& layout) {
  return {name, field, &layout};
}

template <class R, class T>
struct TOwnKeys {
  std::string_view name;
  T R::*field;
  TModes modes;

  void Save(const R& r, TCommParams& p, const std::string& prefix, TCameraDataSerializationMode mode) const {
    if (WrittenIn(modes, mode)) (r.*field).SaveParams(p, KeyOf(prefix, name));
  }
  void Read(R& r, TCommParams& p, const std::string& prefix) const { (r.*field).ReadParams(p, KeyOf(prefix, name)); }
};

template <class R, class T>
constexpr TOwnKeys<R, T> OwnKeys(std::string_view name, T R::*field, TModes modes) {
  return {name, field, modes};
}

template <class R, class T, size_t N>
struct TElement {
  std::string_view name;
  std::array<T, N> R::*field;
  size_t index;

  void Save(const R& r, TCommParams& p, const std::string& prefix, TCameraDataSerializationMode) const {
    TValue<T>::Write(p, KeyOf(prefix, name), (r.*field).at(index));
  }
  void Read(R& r, TCommParams& p, const std::string& prefix) const {
    TValue<T>::Read(p, KeyOf(prefix, name), (r.*field).at(index), {});
  }
};

template <class R, class T, size_t N>
constexpr TElement<R, T, N> Element(std::string_view name, std::array<T, N> R::*field, size_t index) {
  return {name, field, index};
}

template <class R, class... Entries>
class TKeyLayout {
public:
  constexpr explicit TKeyLayout(Entries... entries) : entries_(entries...) {}

  void Save(const R& r, TCommParams& p, std::string prefix, TCameraDataSerializationMode mode) const {
    p.DottedParamPrefix(prefix);
    std::apply([&](const auto&... e) { (e.Save(r, p, prefix, mode), ...); }, entries_);
  }

  void Read(R& r, TCommParams& p, std::string prefix) const {
    p.DottedParamPrefix(prefix);
    std::apply([&](const auto&... e) { (e.Read(r, p, prefix), ...); }, entries_);
  }

private:
  std::tuple<Entries...> entries_;
};

template <class R, class... Entries>
constexpr TKeyLayout<R, Entries...> KeyLayout(Entries... entries) {
  return TKeyLayout<R, Entries...>(entries...);
}

}  // namespace ostravix::key_layout

// Inside a record: its key-path writer and reader, and a field-by-field comparison.
#define QRV_KEY_PATH_RECORD(Record)                                                                         \
  void SaveParams(::ostravix::TCommParams& Params, ::std::string Prefix,                                   \
                  ::ostravix::TCameraDataSerializationMode Mode) const;                                    \
  void ReadParams(::ostravix::TCommParams& Params, ::std::string Prefix);                                  \
  bool operator==(const Record&) const = default

// Defines the two from the record's layout.
#define QRV_KEY_PATH_CODEC(Record, RecordLayout)                                                          \
  void Record::SaveParams(TCommParams& Params, std::string Prefix, TCameraDataSerializationMode Mode) const { \
    RecordLayout.Save(*this, Params, std::move(Prefix), Mode);                                             \
  }                                                                                                        \
  void Record::ReadParams(TCommParams& Params, std::string Prefix) { RecordLayout.Read(*this, Params, std::move(Prefix)); }
