// The one declaration per configuration record that drives its writer, its reader and its
// defaults: the record's entries in writing order, each with its key, its parameter type
// (from the field's C++ type), its default and the way it is read.
//
//   constexpr auto kTamper = Layout<TAnalyticsVCATamper>(
//       Key("ACT", &TAnalyticsVCATamper::Active, false),        // Boolean, default False
//       Key("RTM", &TAnalyticsVCATamper::RearmTime, 0),         // Integer
//       Actions(&TAnalyticsVCATamper::EventActions));           // "EAC" (and "AAC" read)
//   QRV_CONFIGURATION_RECORD(TAnalyticsVCATamper, kTamper)
//
// Entries are read in the order they are listed and the read stops at the first that
// answers False (a nested record, an array, a required entry, the event actions); the
// record's answer is then False, else True. An exception while reading answers False. Where
// a record reads in another order than it writes, an entry is listed twice, once wrapped in
// WriteOnly and once in ReadOnly.
//
// Kinds of entry:
//   Key(key, field, default)      bool Boolean, int32_t Integer, uint32_t Cardinal, double
//                                 Double, String String, an enumeration Integer (its low byte
//                                 read back). Read with the field's current value as the
//                                 default, so a missing or mistyped key keeps it.
//     .Kept()                     SetDefaults leaves the field as it is.
//     .MissingAs(value)           read with value as the default instead.
//   Nested(key, field)            Bytes: the nested record's own block. A missing key reads
//                                 as the nested record's serialized current (default) state.
//     .Required()                 a missing or mistyped key answers False instead.
//   Rect(key, field)              Bytes: the rectangle's record block. Decoded into a
//                                 temporary and kept only when it decodes; never fails.
//     .Required()                 a missing key or a failed decoding answers False.
//   Elements(count, prefix, field)  a vector of records: Integer count, then Bytes
//                                 "<prefix>0", "<prefix>1", ... (each required).
//     .DefaultsBy(fill)           SetDefaults fills the vector with fill instead of emptying it.
//   IntegerElements(count, prefix, field)  a vector of Integer: "<prefix>0", ... required.
//   PointCount(count, field) then PointPairs(count, x, y, field)  a point array: the count
//                                 is written where PointCount stands, the pairs "<x>0",
//                                 "<y>0", ... where PointPairs stands, which also reads both.
//   Actions(field)                "EAC" Bytes, the set's own block, always written; read
//                                 together with the old-format text "AAC" (never written).
//
// Counts: missing or mistyped read as 0; negative, above the block's parameter count or
// above kMaxConfigurationEntries answer False with the vector emptied, before anything is
// sized (the last noted with an open TOversizedArrayNote). Otherwise the vector is resized to the count (new elements zeroed) and read element
// by element.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/geometry.h"
#include "model/events/block_bytes.h"
#include "model/events/event_actions.h"

namespace ostravix::configuration_layout {

// The Bytes value of key without a copy; nullopt when it is missing or of another type.
std::optional<std::span<const uint8_t>> FindBytes(TCommParams& params, std::string_view key);
// The Integer value of key; nullopt when it is missing or of another type.
std::optional<int32_t> FindInteger(TCommParams& params, std::string_view key);
// The count key of an array (see above); nullopt when it is out of bounds.
std::optional<int32_t> ReadElementCount(TCommParams& params, std::string_view key);
// "<prefix><index>".
std::string ElementKey(std::string_view prefix, size_t index);

TBytes SerializeRect(const TRect& rect);
// False when the block lacks a side or does not parse; the sides read before it stay.
bool DeserializeRect(TRect& rect, std::span<const uint8_t> data);

// Reads "AAC" (String) and "EAC" (Bytes), each empty when missing, into actions through its
// three-argument Deserialize. When both are empty the set keeps its defaults: converting the
// empty old text would give the same empty set, only written as an empty action list.
bool ReadEventActions(TCommParams& params, TEventActions& actions);

// How a scalar travels: its parameter type and the value a SetDefaults or a default holds.
template <class T>
struct TScalar;

template <class T, class D, auto Create, auto ReadParam>
struct TScalarParam {
  using Default = D;
  static void Write(TCommParams& p, std::string_view k, const T& v) { (p.*Create)(k, v); }
  static T Read(TCommParams& p, std::string_view k, D d) { return (p.*ReadParam)(k, true, d); }
};

template <>
struct TScalar<bool> : TScalarParam<bool, bool, &TCommParams::CreateBooleanParam, &TCommParams::ReadBooleanParam> {};
template <>
struct TScalar<int32_t>
    : TScalarParam<int32_t, int32_t, &TCommParams::CreateIntegerParam, &TCommParams::ReadIntegerParam> {};
template <>
struct TScalar<uint32_t>
    : TScalarParam<uint32_t, uint32_t, &TCommParams::CreateCardinalParam, &TCommParams::ReadCardinalParam> {};
template <>
struct TScalar<double>
    : TScalarParam<double, double, &TCommParams::CreateDoubleParam, &TCommParams::ReadDoubleParam> {};
template <>
struct TScalar<String>
    : TScalarParam<String, std::string_view, &TCommParams::CreateStringParam, &TCommParams::ReadStringParam> {};

// The ordinal as an Integer; a reader keeps the low byte of whatever value it finds.
template <class E>
  requires std::is_enum_v<E>
struct TScalar<E> {
  using Default = E;
  static void Write(TCommParams& p, std::string_view k, E v) { p.CreateIntegerParam(k, static_cast<int32_t>(v)); }
  static E Read(TCommParams& p, std::string_view k, E d) {
    return static_cast<E>(static_cast<uint8_t>(p.ReadIntegerParam(k, true, static_cast<int32_t>(d))));
  }
};

template <class R, class T>
struct TKey {
  using Default = typename TScalar<T>::Default;
  std::string_view key;
  T R::*field;
  Default value;
  bool reset = true;
  bool readsCurrent = true;
  Default missing{};

  constexpr TKey Kept() const {
    TKey copy = *this;
    copy.reset = false;
    return copy;
  }
  constexpr TKey MissingAs(Default readDefault) const {
    TKey copy = *this;
    copy.readsCurrent = false;
    copy.missing = readDefault;
    return copy;
  }

  void Write(const R& r, TCommParams& p) const { TScalar<T>::Write(p, key, r.*field); }
  bool Read(R& r, TCommParams& p) const {
    r.*field = TScalar<T>::Read(p, key, readsCurrent ? Default(r.*field) : missing);
    return true;
  }
  void Reset(R& r) const {
    if (reset) r.*field = T(value);
  }
};

template <class R, class T>
constexpr TKey<R, T> Key(std::string_view key, T R::*field, std::type_identity_t<typename TScalar<T>::Default> value) {
  return {key, field, value};
}

template <class R, class N>
struct TNested {
  std::string_view key;
  N R::*field;
  bool required = false;

  constexpr TNested Required() const { return {key, field, true}; }

  void Write(const R& r, TCommParams& p) const { p.CreateBytesParam(key, (r.*field).Serialize()); }
  bool Read(R& r, TCommParams& p) const {
    N& nested = r.*field;
    if (const auto data = FindBytes(p, key)) return nested.Deserialize(*data);
    if (required) return false;
    const TBytes defaults = nested.Serialize();
    return nested.Deserialize(defaults);
  }
  void Reset(R& r) const { (r.*field).SetDefaults(); }
};

template <class R, class N>
constexpr TNested<R, N> Nested(std::string_view key, N R::*field) {
  return {key, field};
}

template <class R>
struct TRectKey {
  std::string_view key;
  TRect R::*field;
  bool required = false;

  constexpr TRectKey Required() const { return {key, field, true}; }

  void Write(const R& r, TCommParams& p) const { p.CreateBytesParam(key, SerializeRect(r.*field)); }
  bool Read(R& r, TCommParams& p) const {
    const auto data = FindBytes(p, key);
    if (required) return data && DeserializeRect(r.*field, *data);
    TRect decoded;
    if (data && DeserializeRect(decoded, *data)) r.*field = decoded;
    return true;
  }
  void Reset(R& r) const { r.*field = TRect{}; }
};

template <class R>
constexpr TRectKey<R> Rect(std::string_view key, TRect R::*field) {
  return {key, field};
}

// Sizes v from the count key and reads each element with readOne(index), stopping at the
// first that answers False.
template <class V, class ReadOne>
bool ReadSizedArray(TCommParams& p, std::string_view countKey, V& v, ReadOne&& readOne) {
  const std::optional<int32_t> count = ReadElementCount(p, countKey);
  if (!count) {
    v.clear();
    return false;
  }
  v.resize(static_cast<size_t>(*count));
  for (size_t i = 0; i < v.size(); ++i) {
    if (!readOne(i)) return false;
  }
  return true;
}

template <class R, class E>
struct TElements {
  std::string_view countKey;
  std::string_view prefix;
  std::vector<E> R::*field;
  void (*fill)(std::vector<E>&) = nullptr;

  constexpr TElements DefaultsBy(void (*defaults)(std::vector<E>&)) const {
    return {countKey, prefix, field, defaults};
  }

  void Write(const R& r, TCommParams& p) const {
    const std::vector<E>& v = r.*field;
    p.CreateIntegerParam(countKey, static_cast<int32_t>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) p.CreateBytesParam(ElementKey(prefix, i), v[i].Serialize());
  }
  bool Read(R& r, TCommParams& p) const {
    std::vector<E>& v = r.*field;
    return ReadSizedArray(p, countKey, v, [&](size_t i) {
      const auto data = FindBytes(p, ElementKey(prefix, i));
      return data && v[i].Deserialize(*data);
    });
  }
  void Reset(R& r) const {
    (r.*field).clear();
    if (fill) fill(r.*field);
  }
};

template <class R, class E>
constexpr TElements<R, E> Elements(std::string_view countKey, std::string_view prefix, std::vector<E> R::*field) {
  return {countKey, prefix, field};
}

template <class R>
struct TIntegerElements {
  std::string_view countKey;
  std::string_view prefix;
  std::vector<int32_t> R::*field;

  void Write(const R& r, TCommParams& p) const {
    const std::vector<int32_t>& v = r.*field;
    p.CreateIntegerParam(countKey, static_cast<int32_t>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) p.CreateIntegerParam(ElementKey(prefix, i), v[i]);
  }
  bool Read(R& r, TCommParams& p) const {
    std::vector<int32_t>& v = r.*field;
    return ReadSizedArray(p, countKey, v, [&](size_t i) {
      const auto value = FindInteger(p, ElementKey(prefix, i));
      if (value) v[i] = *value;
      return value.has_value();
    });
  }
  void Reset(R& r) const { (r.*field).clear(); }
};

template <class R>
constexpr TIntegerElements<R> IntegerElements(std::string_view countKey, std::string_view prefix,
                                              std::vector<int32_t> R::*field) {
  return {countKey, prefix, field};
}

// Writes the number of points only; PointPairs reads it.
template <class R>
struct TPointCount {
  std::string_view countKey;
  TPointArray R::*field;

  void Write(const R& r, TCommParams& p) const {
    p.CreateIntegerParam(countKey, static_cast<int32_t>((r.*field).size()));
  }
  bool Read(R&, TCommParams&) const { return true; }
  void Reset(R&) const {}
};

template <class R>
constexpr TPointCount<R> PointCount(std::string_view countKey, TPointArray R::*field) {
  return {countKey, field};
}

template <class R>
struct TPointPairs {
  std::string_view countKey;
  std::string_view xPrefix;
  std::string_view yPrefix;
  TPointArray R::*field;

  void Write(const R& r, TCommParams& p) const {
    const TPointArray& points = r.*field;
    for (size_t i = 0; i < points.size(); ++i) {
      p.CreateIntegerParam(ElementKey(xPrefix, i), points[i].X);
      p.CreateIntegerParam(ElementKey(yPrefix, i), points[i].Y);
    }
  }
  // A point takes its X even when its Y is missing, as a coordinate-by-coordinate read does.
  bool Read(R& r, TCommParams& p) const {
    TPointArray& points = r.*field;
    return ReadSizedArray(p, countKey, points, [&](size_t i) {
      const auto x = FindInteger(p, ElementKey(xPrefix, i));
      if (!x) return false;
      points[i].X = *x;
      const auto y = FindInteger(p, ElementKey(yPrefix, i));
      if (y) points[i].Y = *y;
      return y.has_value();
    });
  }
  void Reset(R& r) const { (r.*field).clear(); }
};

template <class R>
constexpr TPointPairs<R> PointPairs(std::string_view countKey, std::string_view xPrefix, std::string_view yPrefix,
                                    TPointArray R::*field) {
  return {countKey, xPrefix, yPrefix, field};
}

template <class R>
struct TActions {
  TEventActions R::*field;

  void Write(const R& r, TCommParams& p) const { p.CreateBytesParam("EAC", (r.*field).Serialize()); }
  bool Read(R& r, TCommParams& p) const { return ReadEventActions(p, r.*field); }
  void Reset(R& r) const { (r.*field).SetDefaults(); }
};

template <class R>
constexpr TActions<R> Actions(TEventActions R::*field) {
  return {field};
}

// An entry taking part in writing only, or in reading only; both reset.
template <class Entry>
struct TWriteOnly {
  Entry entry;
  template <class R>
  void Write(const R& r, TCommParams& p) const {
    entry.Write(r, p);
  }
  template <class R>
  bool Read(R&, TCommParams&) const {
    return true;
  }
  template <class R>
  void Reset(R& r) const {
    entry.Reset(r);
  }
};

template <class Entry>
struct TReadOnly {
  Entry entry;
  template <class R>
  void Write(const R&, TCommParams&) const {}
  template <class R>
  bool Read(R& r, TCommParams& p) const {
    return entry.Read(r, p);
  }
  template <class R>
  void Reset(R& r) const {
    entry.Reset(r);
  }
};

template <class Entry>
constexpr TWriteOnly<Entry> WriteOnly(Entry entry) {
  return {entry};
}

template <class Entry>
constexpr TReadOnly<Entry> ReadOnly(Entry entry) {
  return {entry};
}

template <class R, class... Entries>
class TLayout {
public:
  constexpr explicit TLayout(Entries... entries) : entries_(entries...) {}

  TBytes Write(const R& r) const {
    return BlockBytesOrEmpty([&](TCommParams& block) {
      std::apply([&](const auto&... e) { (e.Write(r, block), ...); }, entries_);
    });
  }

  bool Read(R& r, std::span<const uint8_t> data) const {
    Reset(r);
    try {
      TCommParams block;
      block.DeserializeBorrowed(data.data(), data.size());
      bool ok = true;
      std::apply([&](const auto&... e) { ((ok = ok && e.Read(r, block)), ...); }, entries_);
      return ok;
    } catch (const std::exception&) {
      return false;
    }
  }

  void Reset(R& r) const {
    std::apply([&](const auto&... e) { (e.Reset(r), ...); }, entries_);
  }

private:
  std::tuple<Entries...> entries_;
};

template <class R, class... Entries>
constexpr TLayout<R, Entries...> Layout(Entries... entries) {
  return TLayout<R, Entries...>(entries...);
}

}  // namespace ostravix::configuration_layout

// Defines a record's Serialize, Deserialize and SetDefaults from its layout.
#define QRV_CONFIGURATION_RECORD(Record, RecordLayout)                                                \
  TBytes Record::Serialize() const { return RecordLayout.Write(*this); }                             \
  bool Record::Deserialize(std::span<const uint8_t> Data) { return RecordLayout.Read(*this, Data); } \
  void Record::SetDefaults() { RecordLayout.Reset(*this); }
