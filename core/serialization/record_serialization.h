// Record and class serialization by field list: one parameter per field, named exactly as
// the field, in list order; a class writes its own fields first, then each ancestor's.
//
// Declaring a serialized record: one line per field, in declaration order.
//
//   QRV_ENUM(TAuditObjectType, uint8_t, aotUser, aotCamera, aotServer);
//
//   struct TAuditData {
//     QRV_RECORD(TAuditData,
//                QRV_F(DateTime),      // "DateTime":   Double
//                QRV_F(User),          // "User":       String
//                QRV_F(ObjectType),    // "ObjectType": String "aotCamera"
//                QRV_F(Area));         // "Area":       Bytes holding TRect's own block
//     TDateTime DateTime;
//     String User;
//     TAuditObjectType ObjectType = aotUser;
//     TRect Area;
//   };
//
//   TBytes bytes = SerializeRecord(audit);          // or SaveRecordParams(audit, params)
//   bool ok = DeserializeRecord(audit, bytes);      // or LoadRecordParams(audit, params)
//
// A polymorphic class derives (directly or not) from TFieldListObject and lists its own
// public fields; the ancestor named second continues the list. The macro also gives the
// class its exact name (QrvClassName, GetClassName) and the virtual save and load of its
// runtime class, so a subclass never writes them by hand:
//
//   class TCommCommandGetCamera : public TCommCommand {
//     QRV_OBJECT(TCommCommandGetCamera, TCommCommand,
//                QRV_F(Camera),
//                QRV_F(Admin));
//     String Camera;
//     bool Admin = false;
//   };
//
// Rules, checked at compile time where C++ allows:
// - The field's C++ type fixes its wire type (core/field_codecs.h has the map); a type
//   without one does not compile. Enumerations are declared with QRV_ENUM, sets are TSet<E>,
//   nested records need their own QRV_RECORD, fixed arrays are std::array.
// - A record's list names every data member (counted for aggregates). Members of a kind
//   with no wire form are listed with QRV_UNSUPPORTED_F: the unsupported-field callback,
//   when one is given, writes or reads them at their place.
// - List only public fields; a class lists its own, never inherited ones, and every
//   ancestor with fields declares its own list. Names are distinct ignoring case.
// - A class that writes its own keys still lists its public fields: a subclass that keeps
//   the field-list walk sends them after its own.
// - The macros open a public section.
//
// Saves and loads never throw: any exception ends the walk with false; the parameters
// written, or the fields read, before it stay. Field lists are compile-time constants and
// the walks keep no state, so two threads may serialize at once without a lock as long as
// the records and blocks they touch are their own (unsupported-field callbacks included).
#pragma once

#include <exception>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "core/serialization/field_codecs.h"
#include "core/serialization/field_list.h"

namespace ostravix {

namespace field_detail {

template <class T>
void SaveFields(const T& object, TCommParams& params, const TUnsupportedFieldTypeProc& proc) {
  static_assert(TFieldListChecks<T>::kOk);
  ForEachField<T>([&](const auto& field) { field.Save(object, params, proc); });
}

template <class T>
void LoadFields(T& object, TCommParams& params, const TUnsupportedFieldTypeProc& proc) {
  static_assert(TFieldListChecks<T>::kOk);
  ForEachField<T>([&](const auto& field) { field.Load(object, params, proc); });
}

}  // namespace field_detail

// Appends one parameter per field to params. False when the walk raised: the parameters
// appended before stay.
template <class T>
bool SaveRecordParams(const T& record, TCommParams& params, const TUnsupportedFieldTypeProc& proc = {}) {
  try {
    field_detail::SaveFields(record, params, proc);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Sets every field from params. False when a required value (an integer, a float, a
// coordinate) is missing or mistyped: the fields read before it keep their new values.
template <class T>
bool LoadRecordParams(T& record, TCommParams& params, const TUnsupportedFieldTypeProc& proc = {}) {
  try {
    field_detail::LoadFields(record, params, proc);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The record's block as bytes (partial if a save failed).
template <class T>
TBytes SerializeRecord(const T& record, const TUnsupportedFieldTypeProc& proc = {}) {
  TCommParams block;
  SaveRecordParams(record, block, proc);
  return block.ToBytes();
}

// Loads the record from a block's bytes; bytes that do not parse load like an empty block.
template <class T>
bool DeserializeRecord(T& record, std::span<const uint8_t> data, const TUnsupportedFieldTypeProc& proc = {}) {
  TCommParams block;
  block.DeserializeBorrowed(data.data(), data.size());
  return LoadRecordParams(record, block, proc);
}

namespace field_detail {

// A nested record's outcome does not reach the outer walk: its bytes or its load may be
// partial, as with any byte-like field.
template <class R>
TBytes SerializeNested(const R& record, const TUnsupportedFieldTypeProc& proc) {
  return SerializeRecord(record, proc);
}

template <class R>
void DeserializeNested(R& record, std::span<const uint8_t> data, const TUnsupportedFieldTypeProc& proc) {
  DeserializeRecord(record, data, proc);
}

}  // namespace field_detail

// The typed form, one per record type.
template <class T>
class TRecordSerialization {
public:
  static TBytes Serialize(const T& record, const TUnsupportedFieldTypeProc& proc = {}) {
    return SerializeRecord(record, proc);
  }
  static bool Deserialize(T& record, std::span<const uint8_t> data, const TUnsupportedFieldTypeProc& proc = {}) {
    return DeserializeRecord(record, data, proc);
  }
};

// Root of polymorphic classes serialized by field list: the runtime class's list is used.
// Every class below it declares QRV_OBJECT.
class TFieldListObject {
public:
  virtual ~TFieldListObject() = default;

  // The runtime class's name, exactly as declared.
  virtual std::string_view GetClassName() const = 0;
  virtual bool SaveFieldParams(TCommParams& params, const TUnsupportedFieldTypeProc& proc) const = 0;
  virtual bool LoadFieldParams(TCommParams& params, const TUnsupportedFieldTypeProc& proc) = 0;
};

class TClassSerialization {
public:
  // The fields of the class T (given explicitly), then of each of its ancestors.
  template <class T>
  static bool SaveClassParams(const std::type_identity_t<T>& object, TCommParams& params,
                              const TUnsupportedFieldTypeProc& proc = {}) {
    return SaveRecordParams<T>(object, params, proc);
  }
  template <class T>
  static bool LoadClassParams(std::type_identity_t<T>& object, TCommParams& params,
                              const TUnsupportedFieldTypeProc& proc = {}) {
    return LoadRecordParams<T>(object, params, proc);
  }

  // The fields of the object's own (runtime) class, then of each of its ancestors.
  static bool SaveClassParams(const TFieldListObject& object, TCommParams& params,
                              const TUnsupportedFieldTypeProc& proc = {}) {
    return object.SaveFieldParams(params, proc);
  }
  static bool LoadClassParams(TFieldListObject& object, TCommParams& params,
                              const TUnsupportedFieldTypeProc& proc = {}) {
    return object.LoadFieldParams(params, proc);
  }
};

// The exact name of a class declared with QRV_OBJECT.
template <class T>
constexpr std::string_view ClassNameOf() {
  static_assert(HasOwnFieldList<T> && requires { T::QrvClassName; }, "the class does not declare QRV_OBJECT");
  return T::QrvClassName;
}

namespace field_detail {

// A subclass that forgot QRV_OBJECT would run its ancestor's walk and lose its own fields:
// refuse instead.
template <class T>
bool SaveObjectFields(const T& object, TCommParams& params, const TUnsupportedFieldTypeProc& proc) {
  if (typeid(object) != typeid(T)) return false;
  return SaveRecordParams<T>(object, params, proc);
}

template <class T>
bool LoadObjectFields(T& object, TCommParams& params, const TUnsupportedFieldTypeProc& proc) {
  if (typeid(object) != typeid(T)) return false;
  return LoadRecordParams<T>(object, params, proc);
}

std::string_view WireTypeName(TCommParamType type);

}  // namespace field_detail

// The wire layout of a type's field list, "Name:Type" per field in order, separated by
// spaces ("DateTime:Double User:String Area:Bytes"); fields left to the unsupported-field
// callback show as "Name:callback". Lets a test pin a record's protocol in one line.
template <class T>
String FieldWireLayout() {
  static_assert(TFieldListChecks<T>::kOk);
  String layout;
  ForEachField<T>([&](const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    TCommParamType type = ptInvalid;
    if constexpr (requires { typename F::Value; }) type = TFieldCodec<typename F::Value>::kWireType;
    if (!layout.empty()) layout += ' ';
    layout.append(field.Name);
    layout += ':';
    layout.append(type == ptInvalid ? std::string_view("callback") : field_detail::WireTypeName(type));
  });
  return layout;
}

}  // namespace ostravix

// Declares the field list, name and virtual field walks of a class below TFieldListObject.
#define QRV_OBJECT(Class, Base, ...)                                                                 \
  QRV_CLASS(Class, Base, __VA_ARGS__)                                                                \
  static constexpr ::std::string_view QrvClassName = #Class;                                         \
  ::std::string_view GetClassName() const override { return QrvClassName; }                          \
  bool SaveFieldParams(::ostravix::TCommParams& params, const ::ostravix::TUnsupportedFieldTypeProc& proc) \
      const override {                                                                               \
    return ::ostravix::field_detail::SaveObjectFields<Class>(*this, params, proc);                   \
  }                                                                                                  \
  bool LoadFieldParams(::ostravix::TCommParams& params, const ::ostravix::TUnsupportedFieldTypeProc& proc) \
      override {                                                                                     \
    return ::ostravix::field_detail::LoadObjectFields<Class>(*this, params, proc);                   \
  }
