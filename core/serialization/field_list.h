// Field lists: the one declaration per record or class from which it is written to and read
// from a parameter block. How to declare one: see core/record_serialization.h.
//
// A field list is a compile-time tuple of field descriptors. Each descriptor carries the
// field's name (the identifier itself, stringized, so name and field cannot drift) and a
// member pointer, so its C++ type, and with it its wire type, is exact. Checks made when a
// type is serialized: every field type has a wire form; no two names are equal ignoring
// case; a class's list names its own fields only and each ancestor with fields declares its
// own list; and a plain record (an aggregate) lists every one of its data members.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/serialization/comm_params.h"
#include "core/base/text_compare.h"

namespace ostravix {

// Called, in field order, for each field the walk does not write itself (QRV_UNSUPPORTED_F):
// the caller writes or reads that field's parameters in the block. Save and load pass the
// callback meant for their direction.
using TUnsupportedFieldTypeProc = std::function<void(std::string_view fieldName, TCommParams& params)>;

// The wire form of one field type (the kind map): kWireType, Save and Load. Defined for
// every supported type in core/field_codecs.h; any other type does not compile.
template <class T>
struct TFieldCodec;

// A data member written under its name by the codec of its type.
template <class Owner, class T>
struct TMemberField {
  using Value = T;
  static constexpr bool kIsDataMember = true;
  std::string_view Name;
  T Owner::*Member;

  void Save(const Owner& o, TCommParams& p, const TUnsupportedFieldTypeProc& proc) const {
    TFieldCodec<T>::Save(p, Name, o.*Member, proc);
  }
  void Load(Owner& o, TCommParams& p, const TUnsupportedFieldTypeProc& proc) const {
    TFieldCodec<T>::Load(p, Name, o.*Member, proc);
  }
};

// A data member of a kind with no wire form (an array of records, an object): the walk
// hands its name to the unsupported-field callback, when one is given, at its place.
template <class Owner, class T>
struct TUnsupportedField {
  static constexpr bool kIsDataMember = true;
  std::string_view Name;
  T Owner::*Member;

  void Save(const Owner&, TCommParams& p, const TUnsupportedFieldTypeProc& proc) const {
    if (proc) proc(Name, p);
  }
  void Load(Owner&, TCommParams& p, const TUnsupportedFieldTypeProc& proc) const {
    if (proc) proc(Name, p);
  }
};

// A value that overlaps other members (a rectangle's corners): written from the getter,
// read by loading into the current value and handing it to the setter.
template <class Owner, class Getter, class Setter>
struct TViewField {
  using Value = std::remove_cvref_t<std::invoke_result_t<Getter, const Owner&>>;
  static constexpr bool kIsDataMember = false;
  std::string_view Name;
  Getter Get;
  Setter Set;

  void Save(const Owner& o, TCommParams& p, const TUnsupportedFieldTypeProc& proc) const {
    TFieldCodec<Value>::Save(p, Name, std::invoke(Get, o), proc);
  }
  void Load(Owner& o, TCommParams& p, const TUnsupportedFieldTypeProc& proc) const {
    Value v = std::invoke(Get, std::as_const(o));
    TFieldCodec<Value>::Load(p, Name, v, proc);
    std::invoke(Set, o, v);
  }
};

namespace field_detail {

template <class Owner, class C, class T>
constexpr void CheckOwnMember() {
  static_assert(!std::is_function_v<T>, "QRV_F names data members, not member functions");
  static_assert(std::is_same_v<C, Owner>,
                "a field list names its class's own fields: inherited ones come from the ancestor's list");
}

}  // namespace field_detail

template <class Owner, class C, class T>
constexpr TMemberField<Owner, T> MakeMemberField(std::string_view name, T C::*member) {
  field_detail::CheckOwnMember<Owner, C, T>();
  return {name, member};
}

template <class Owner, class C, class T>
constexpr TUnsupportedField<Owner, T> MakeUnsupportedField(std::string_view name, T C::*member) {
  field_detail::CheckOwnMember<Owner, C, T>();
  return {name, member};
}

template <class Owner, class Getter, class Setter>
constexpr TViewField<Owner, Getter, Setter> MakeViewField(std::string_view name, Getter get, Setter set) {
  return {name, get, set};
}

// A type that declares its own field list (not merely inherits an ancestor's).
template <class T>
concept HasOwnFieldList = requires { typename T::QrvFieldsOwner; } &&
                          std::is_same_v<typename T::QrvFieldsOwner, T>;

// Calls fn(descriptor) for T's own fields, then for each ancestor's, each in list order.
template <class T, class Fn>
constexpr void ForEachField(Fn&& fn) {
  std::apply([&](const auto&... field) { (fn(field), ...); }, T::QrvFieldList());
  using Base = typename T::QrvFieldsBase;
  if constexpr (HasOwnFieldList<Base>) ForEachField<Base>(fn);
}

namespace field_detail {

// Converts to any member type: counts the members of an aggregate by trying to
// brace-initialize it with more and more of these.
struct TAnyMember {
  template <class U>
  operator U() const;  // never called: only asked about in unevaluated checks
};

template <class T, size_t... I>
constexpr bool InitializableWith(std::index_sequence<I...>) {
  return requires { T{(void(I), TAnyMember{})...}; };
}

template <class T, size_t N = 0>
constexpr size_t AggregateMemberCount() {
  if constexpr (InitializableWith<T>(std::make_index_sequence<N + 1>{})) {
    return AggregateMemberCount<T, N + 1>();
  } else {
    return N;
  }
}

template <class T>
constexpr size_t ListedDataMembers() {
  return std::apply([](const auto&... f) { return (size_t{0} + ... + (f.kIsDataMember ? 1 : 0)); },
                    T::QrvFieldList());
}

template <class T>
constexpr bool AncestorsDeclareOwnLists() {
  using Base = typename T::QrvFieldsBase;
  if constexpr (std::is_void_v<Base> || !requires { typename Base::QrvFieldsOwner; }) {
    return true;
  } else if constexpr (!HasOwnFieldList<Base>) {
    return false;
  } else {
    return AncestorsDeclareOwnLists<Base>();
  }
}

template <class T>
constexpr size_t FieldCount() {
  size_t n = 0;
  ForEachField<T>([&](const auto&) { ++n; });
  return n;
}

constexpr bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

template <class T>
constexpr bool NamesDistinctAndValid() {
  std::array<std::string_view, FieldCount<T>()> names{};
  size_t n = 0;
  ForEachField<T>([&](const auto& f) { names[n++] = f.Name; });
  for (size_t i = 0; i < n; ++i) {
    if (names[i].empty() || names[i].size() > kMaxParamNameLength) return false;
    for (size_t j = 0; j < i; ++j) {
      if (SameNameIgnoringCase(names[i], names[j])) return false;
    }
  }
  return true;
}

template <class T>
constexpr bool ListsEveryMember() {
  if constexpr (std::is_void_v<typename T::QrvFieldsBase> && std::is_aggregate_v<T>) {
    return AggregateMemberCount<T>() == ListedDataMembers<T>();
  } else {
    return true;  // only a plain record's members can be counted
  }
}

}  // namespace field_detail

// The compile-time checks of a serialized type; instantiated by every walk over it.
template <class T>
struct TFieldListChecks {
  static_assert(HasOwnFieldList<T>, "this type has no field list of its own: declare one (QRV_RECORD, QRV_OBJECT)");
  static_assert(field_detail::AncestorsDeclareOwnLists<T>(),
                "an ancestor inherits a field list without declaring its own: its fields would be lost");
  static_assert(field_detail::NamesDistinctAndValid<T>(),
                "field names must be distinct ignoring case (own and inherited) and 1 to 255 characters");
  static_assert(field_detail::ListsEveryMember<T>(),
                "the field list misses a data member of this record: list every one (QRV_UNSUPPORTED_F for "
                "kinds without a wire form)");
  static constexpr bool kOk = true;
};

}  // namespace ostravix

// Declares the field list of Class, whose ancestor Base (or void) continues it.
#define QRV_CLASS(Class, Base, ...)                                                              \
public:                                                                                          \
  using QrvFieldsOwner = Class;                                                                  \
  using QrvFieldsBase = Base;                                                                    \
  static constexpr auto QrvFieldList() { return ::std::tuple{__VA_ARGS__}; }                     \
  void QrvCheckFieldListOwner() const {                                                          \
    static_assert(::std::is_same_v<::std::remove_cvref_t<decltype(*this)>, Class>,               \
                  "a field list must name the class it is declared in");                         \
  }

// Declares the field list of a record: all its fields, in declaration order.
#define QRV_RECORD(Record, ...) QRV_CLASS(Record, void, __VA_ARGS__)

// A field written under its own name by its type's wire form.
#define QRV_F(Name) ::ostravix::MakeMemberField<QrvFieldsOwner>(#Name, &QrvFieldsOwner::Name)

// A field of a kind with no wire form, handed to the unsupported-field callback.
#define QRV_UNSUPPORTED_F(Name) ::ostravix::MakeUnsupportedField<QrvFieldsOwner>(#Name, &QrvFieldsOwner::Name)

// A value computed from other fields, read and written through member functions.
#define QRV_VIEW_F(Name, Getter, Setter) \
  ::ostravix::MakeViewField<QrvFieldsOwner>(#Name, &QrvFieldsOwner::Getter, &QrvFieldsOwner::Setter)
