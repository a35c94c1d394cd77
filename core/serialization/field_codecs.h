// The kind map of field lists: the parameter each field type is written as, how it is read
// back, and what a missing or mistyped parameter means.
//
//   field type                        parameter     missing or of another type
//   int8..int32, uint8..uint32        Integer       the load fails (uint32 keeps its bits)
//   int64, uint64                     Int64         the load fails
//   float, double, TDateTime          Double        the load fails
//   bool, QRV_ENUM enumerations       String: the value's declared name   keeps the old value
//   char16_t (one 16-bit character)   String        NUL
//   String                            String        empty
//   AnsiString                        AnsiString    empty
//   TBytes                            Bytes         empty
//   TPayloadBytes                     Bytes         empty (loads as a view: payload_bytes.h)
//   TSet<E>                           Bytes: the set's storage bytes      empty set
//   TQUID                             String: its 36-character text       all zero
//   TLatLngValue                      Single        the load fails
//   a type with its own field list    Bytes: its nested block    loaded from an empty block
//
// A name that is not one of the enumeration's values also keeps the old value, so no
// out-of-range ordinal is ever stored. Any other type does not compile.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/serialization/enum_set.h"
#include "core/serialization/field_list.h"
#include "core/serialization/lat_lng.h"
#include "core/serialization/payload_bytes.h"
#include "core/serialization/quid.h"
#include "core/base/types.h"

namespace ostravix {
namespace field_detail {

// Defined in core/record_serialization.h: a nested record's block, and its load.
template <class R>
TBytes SerializeNested(const R& record, const TUnsupportedFieldTypeProc& proc);
template <class R>
void DeserializeNested(R& record, std::span<const uint8_t> data, const TUnsupportedFieldTypeProc& proc);

template <class>
inline constexpr bool kNoWireForm = false;

template <class T>
concept CharacterType = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
                        std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> ||
                        std::is_same_v<T, char32_t>;

template <class T>
concept SmallInteger = std::is_integral_v<T> && sizeof(T) <= 4 && !std::is_same_v<T, bool> && !CharacterType<T>;

template <class T>
concept WideInteger = std::is_integral_v<T> && sizeof(T) == 8 && !CharacterType<T>;

// A Double narrowed to a float field: out-of-range values become infinities, as the FPU
// does, rather than undefined behaviour.
inline float NarrowToSingle(double v) {
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(v);
}

}  // namespace field_detail

template <class T>
struct TFieldCodec {
  static_assert(field_detail::kNoWireForm<T>,
                "this field type has no wire form: give it a field list (QRV_RECORD), use a supported type, "
                "or list the field with QRV_UNSUPPORTED_F and handle it in the unsupported-field callback");
};

template <class E>
  requires(std::is_enum_v<E> && !NamedEnum<E>)
struct TFieldCodec<E> {
  static_assert(field_detail::kNoWireForm<E>,
                "enumerations travel as their value names: declare this one with QRV_ENUM");
};

template <field_detail::CharacterType C>
  requires(!std::is_same_v<C, char16_t>)
struct TFieldCodec<C> {
  static_assert(field_detail::kNoWireForm<C>,
                "character fields have no wire form here: use int8_t/uint8_t for numbers, String for text");
};

template <field_detail::SmallInteger T>
struct TFieldCodec<T> {
  static constexpr TCommParamType kWireType = ptInteger;
  static void Save(TCommParams& p, std::string_view name, const T& v, const TUnsupportedFieldTypeProc&) {
    p.CreateIntegerParam(name, static_cast<int32_t>(v));
  }
  static void Load(TCommParams& p, std::string_view name, T& v, const TUnsupportedFieldTypeProc&) {
    v = static_cast<T>(p.ReadIntegerParam(name));
  }
};

template <field_detail::WideInteger T>
struct TFieldCodec<T> {
  static constexpr TCommParamType kWireType = ptInt64;
  static void Save(TCommParams& p, std::string_view name, const T& v, const TUnsupportedFieldTypeProc&) {
    p.CreateInt64Param(name, static_cast<int64_t>(v));
  }
  static void Load(TCommParams& p, std::string_view name, T& v, const TUnsupportedFieldTypeProc&) {
    v = static_cast<T>(p.ReadInt64Param(name));
  }
};

template <class F>
  requires std::is_floating_point_v<F>
struct TFieldCodec<F> {
  static constexpr TCommParamType kWireType = ptDouble;
  static void Save(TCommParams& p, std::string_view name, const F& v, const TUnsupportedFieldTypeProc&) {
    p.CreateDoubleParam(name, static_cast<double>(v));
  }
  static void Load(TCommParams& p, std::string_view name, F& v, const TUnsupportedFieldTypeProc&) {
    const double d = p.ReadDoubleParam(name);
    if constexpr (std::is_same_v<F, float>) {
      v = field_detail::NarrowToSingle(d);
    } else {
      v = static_cast<F>(d);
    }
  }
};

// Date-times travel as Double, not as the DateTime parameter type.
template <>
struct TFieldCodec<TDateTime> {
  static constexpr TCommParamType kWireType = ptDouble;
  static void Save(TCommParams& p, std::string_view name, const TDateTime& v, const TUnsupportedFieldTypeProc&) {
    p.CreateDoubleParam(name, v.Value);
  }
  static void Load(TCommParams& p, std::string_view name, TDateTime& v, const TUnsupportedFieldTypeProc&) {
    v = TDateTime(p.ReadDoubleParam(name));
  }
};

template <>
struct TFieldCodec<bool> {
  static constexpr TCommParamType kWireType = ptString;
  static void Save(TCommParams& p, std::string_view name, const bool& v, const TUnsupportedFieldTypeProc&) {
    p.CreateStringParam(name, v ? "True" : "False");
  }
  static void Load(TCommParams& p, std::string_view name, bool& v, const TUnsupportedFieldTypeProc&) {
    const String text = p.ReadStringParam(name, true);
    if (TextEquals(text, "True")) v = true;
    if (TextEquals(text, "False")) v = false;
  }
};

template <NamedEnum E>
struct TFieldCodec<E> {
  static constexpr TCommParamType kWireType = ptString;
  static void Save(TCommParams& p, std::string_view name, const E& v, const TUnsupportedFieldTypeProc&) {
    p.CreateStringParam(name, EnumName(v));
  }
  static void Load(TCommParams& p, std::string_view name, E& v, const TUnsupportedFieldTypeProc&) {
    EnumFromName(p.ReadStringParam(name, true), v);
  }
};

// One UTF-16 unit as text; a lone surrogate is sent as U+FFFD.
template <>
struct TFieldCodec<char16_t> {
  static constexpr TCommParamType kWireType = ptString;
  static void Save(TCommParams& p, std::string_view name, const char16_t& v, const TUnsupportedFieldTypeProc&);
  static void Load(TCommParams& p, std::string_view name, char16_t& v, const TUnsupportedFieldTypeProc&);
};

template <>
struct TFieldCodec<String> {
  static constexpr TCommParamType kWireType = ptString;
  static void Save(TCommParams& p, std::string_view name, const String& v, const TUnsupportedFieldTypeProc&) {
    p.CreateStringParam(name, v);
  }
  static void Load(TCommParams& p, std::string_view name, String& v, const TUnsupportedFieldTypeProc&) {
    v = p.ReadStringParam(name, true);
  }
};

template <>
struct TFieldCodec<AnsiString> {
  static constexpr TCommParamType kWireType = ptAnsiString;
  static void Save(TCommParams& p, std::string_view name, const AnsiString& v, const TUnsupportedFieldTypeProc&) {
    p.CreateAnsiStringParam(name, v);
  }
  static void Load(TCommParams& p, std::string_view name, AnsiString& v, const TUnsupportedFieldTypeProc&) {
    v = p.ReadAnsiStringParam(name, true);
  }
};

template <>
struct TFieldCodec<TBytes> {
  static constexpr TCommParamType kWireType = ptBytes;
  static void Save(TCommParams& p, std::string_view name, const TBytes& v, const TUnsupportedFieldTypeProc&) {
    p.CreateBytesParam(name, std::span<const uint8_t>(v));
  }
  static void Load(TCommParams& p, std::string_view name, TBytes& v, const TUnsupportedFieldTypeProc&) {
    const auto data = p.ReadBytesView(name, true);
    v.assign(data.begin(), data.end());
  }
};

// Saving copies; loading views the block's value (see core/payload_bytes.h for how long).
template <>
struct TFieldCodec<TPayloadBytes> {
  static constexpr TCommParamType kWireType = ptBytes;
  static void Save(TCommParams& p, std::string_view name, const TPayloadBytes& v, const TUnsupportedFieldTypeProc&) {
    p.CreateBytesParam(name, v.Data());
  }
  static void Load(TCommParams& p, std::string_view name, TPayloadBytes& v, const TUnsupportedFieldTypeProc&) {
    v = TPayloadBytes::View(p.ReadBytesView(name, true));
  }
};

template <NamedEnum E>
struct TFieldCodec<TSet<E>> {
  static constexpr TCommParamType kWireType = ptBytes;
  static void Save(TCommParams& p, std::string_view name, const TSet<E>& v, const TUnsupportedFieldTypeProc&) {
    p.CreateBytesParam(name, v.Bytes());
  }
  static void Load(TCommParams& p, std::string_view name, TSet<E>& v, const TUnsupportedFieldTypeProc&) {
    v = TSet<E>::FromBytes(p.ReadBytesView(name, true));
  }
};

template <>
struct TFieldCodec<TQUID> {
  static constexpr TCommParamType kWireType = ptString;
  static void Save(TCommParams& p, std::string_view name, const TQUID& v, const TUnsupportedFieldTypeProc&) {
    p.CreateStringParam(name, v.ToString());
  }
  static void Load(TCommParams& p, std::string_view name, TQUID& v, const TUnsupportedFieldTypeProc&) {
    v.FromString(p.ReadStringParam(name, true));
  }
};

template <>
struct TFieldCodec<TLatLngValue> {
  static constexpr TCommParamType kWireType = ptSingle;
  static void Save(TCommParams& p, std::string_view name, const TLatLngValue& v, const TUnsupportedFieldTypeProc&) {
    p.CreateSingleParam(name, v.AsSingle());
  }
  static void Load(TCommParams& p, std::string_view name, TLatLngValue& v, const TUnsupportedFieldTypeProc&) {
    v = p.ReadSingleParam(name);
  }
};

// Nested records carry the walk's callback down to their own fields.
template <HasOwnFieldList R>
struct TFieldCodec<R> {
  static constexpr TCommParamType kWireType = ptBytes;
  static void Save(TCommParams& p, std::string_view name, const R& v, const TUnsupportedFieldTypeProc& proc) {
    p.CreateBytesParam(name, field_detail::SerializeNested(v, proc));
  }
  static void Load(TCommParams& p, std::string_view name, R& v, const TUnsupportedFieldTypeProc& proc) {
    field_detail::DeserializeNested(v, p.ReadBytesView(name, true), proc);
  }
};

}  // namespace ostravix
