// The typed properties of a tracked object (speed, area, height, classification, age,
// person features), their factory and the list an object owns them in.
//
// A property's block: its typed parameters, then "Value" (String), the property as display
// text, made once by the typed constructor so that receivers need no unit conversion:
//
//   class                                   typed parameters
//   TAnalyticsObjectPropertySpeed           "Speed": Integer, "UnitSystem": Integer
//   TAnalyticsObjectPropertyArea            "Area": Single, "UnitSystem": Integer
//   TAnalyticsObjectPropertyHeight          "Height": Single, "UnitSystem": Integer
//   TAnalyticsObjectPropertyClassification  "ObjClassID": Integer, "ObjClassName": String
//   TAnalyticsObjectPropertyAge             "Age": Integer
//   TAnalyticsObjectPropertyPersonFeatures  "Features": String ("HAPPY,GLASSES")
//
// Loading needs every Integer and Single present with its type; the strings default to
// empty.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/base/types.h"
#include "core/serialization/enum_set.h"
#include "core/serialization/serializable_object.h"
#include "server/results/owned_serializable_list.h"

namespace ostravix {

QRV_ENUM(TAnalyticsObjectPropertyType, int32_t, aopSpeed, aopArea, aopHeight, aopClassification, aopAge,
         aopPersonFeatures);
QRV_ENUM(TAnalyticsObjectPropertyUnitSystem, int32_t, asMetric, asImperial);
QRV_ENUM(TAnalyticsObjectPropertyPersonFeatureType, uint8_t, apfGenderMale, apfGenderFemale, apfNeutral, apfHappy,
         apfSadness, apfAnger, apfSmile, apfLaugh, apfSurprise, apfFear, apfDisgust, apfConfused, apfScream,
         apfGlasses, apfSunGlasses, apfOccluded);
using TAnalyticsObjectPropertyPersonFeatureTypes = TSet<TAnalyticsObjectPropertyPersonFeatureType>;

// The keyword of a feature in the "Features" text ("GENDER_MALE" ... "OCCLUDED"); empty for a
// value outside the enumeration.
String PersonFeatureToText(TAnalyticsObjectPropertyPersonFeatureType Feature);
// The feature whose keyword equals Text ignoring case; False when none does.
bool TextToPersonFeature(std::string_view Text, TAnalyticsObjectPropertyPersonFeatureType& Feature);

class TAnalyticsObjectProperty : public TSerializableObject {
public:
  // Always True.
  bool SaveParams(TCommParams& Params) const override;
  // False when a typed Integer or Single is missing or mistyped; the fields read before
  // keep their new values.
  bool LoadParams(TCommParams& Params) override;

  virtual TAnalyticsObjectPropertyType PropertyType() const = 0;
  // A new property of the same class and values.
  virtual std::unique_ptr<TAnalyticsObjectProperty> Clone() const = 0;

  // A new property of the class for PropertyType with only Value set (typed fields zero);
  // nullptr for a type without a class.
  static std::unique_ptr<TAnalyticsObjectProperty> Create(TAnalyticsObjectPropertyType PropertyType,
                                                          std::string_view Value);

  String Value;

protected:
  virtual void SaveTypedParams(TCommParams& Params) const = 0;
  virtual void LoadTypedParams(TCommParams& Params) = 0;
};

// The class-level type and the copy of each property class.
template <class Derived, TAnalyticsObjectPropertyType Type>
class TAnalyticsObjectPropertyOf : public TAnalyticsObjectProperty {
public:
  static constexpr TAnalyticsObjectPropertyType kPropertyType = Type;
  TAnalyticsObjectPropertyType PropertyType() const override { return Type; }
  std::unique_ptr<TAnalyticsObjectProperty> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

class TAnalyticsObjectPropertySpeed
    : public TAnalyticsObjectPropertyOf<TAnalyticsObjectPropertySpeed, aopSpeed> {
public:
  TAnalyticsObjectPropertySpeed() = default;
  // Value: "-" for a Speed of -1, else the number and " km/h" or " mph"; empty for another
  // unit system.
  TAnalyticsObjectPropertySpeed(int32_t Speed, TAnalyticsObjectPropertyUnitSystem UnitSystem);

  int32_t Speed = 0;
  TAnalyticsObjectPropertyUnitSystem UnitSystem = asMetric;

protected:
  void SaveTypedParams(TCommParams& Params) const override;
  void LoadTypedParams(TCommParams& Params) override;
};

class TAnalyticsObjectPropertyArea : public TAnalyticsObjectPropertyOf<TAnalyticsObjectPropertyArea, aopArea> {
public:
  TAnalyticsObjectPropertyArea() = default;
  // Value: one decimal in the process's number format and " m²" or " ft²".
  TAnalyticsObjectPropertyArea(float Area, TAnalyticsObjectPropertyUnitSystem UnitSystem);

  float Area = 0;
  TAnalyticsObjectPropertyUnitSystem UnitSystem = asMetric;

protected:
  void SaveTypedParams(TCommParams& Params) const override;
  void LoadTypedParams(TCommParams& Params) override;
};

class TAnalyticsObjectPropertyHeight
    : public TAnalyticsObjectPropertyOf<TAnalyticsObjectPropertyHeight, aopHeight> {
public:
  TAnalyticsObjectPropertyHeight() = default;
  // Value: one decimal in the process's number format and " m" or " ft".
  TAnalyticsObjectPropertyHeight(float Height, TAnalyticsObjectPropertyUnitSystem UnitSystem);

  float Height = 0;
  TAnalyticsObjectPropertyUnitSystem UnitSystem = asMetric;

protected:
  void SaveTypedParams(TCommParams& Params) const override;
  void LoadTypedParams(TCommParams& Params) override;
};

class TAnalyticsObjectPropertyClassification
    : public TAnalyticsObjectPropertyOf<TAnalyticsObjectPropertyClassification, aopClassification> {
public:
  TAnalyticsObjectPropertyClassification() = default;
  // Value: the class name.
  TAnalyticsObjectPropertyClassification(int32_t ObjClassID, std::string_view ObjClassName);

  int32_t ObjClassID = 0;
  String ObjClassName;

protected:
  void SaveTypedParams(TCommParams& Params) const override;
  void LoadTypedParams(TCommParams& Params) override;
};

class TAnalyticsObjectPropertyAge : public TAnalyticsObjectPropertyOf<TAnalyticsObjectPropertyAge, aopAge> {
public:
  int32_t Age = 0;

protected:
  void SaveTypedParams(TCommParams& Params) const override;
  void LoadTypedParams(TCommParams& Params) override;
};

class TAnalyticsObjectPropertyPersonFeatures
    : public TAnalyticsObjectPropertyOf<TAnalyticsObjectPropertyPersonFeatures, aopPersonFeatures> {
public:
  // Saved as the members' keywords in ordinal order joined by ","; loaded from the trimmed
  // parts of the text, each matched ignoring case, parts that match no keyword skipped.
  TAnalyticsObjectPropertyPersonFeatureTypes Features;

protected:
  void SaveTypedParams(TCommParams& Params) const override;
  void LoadTypedParams(TCommParams& Params) override;
};

class TAnalyticsObjectPropertyFactory {
public:
  // A new, empty property of the class for PropertyType; nullptr for any other value.
  static std::unique_ptr<TAnalyticsObjectProperty> CreateProperty(TAnalyticsObjectPropertyType PropertyType);
};

// The properties of one object, owned. Each element's bytes: a block with "PropertyType"
// (Integer) and "Data" (Bytes, the property's block). An element of a type without a class,
// or without "PropertyType", fails the list's load.
class TAnalyticsObjectPropertyList : public TOwnedSerializableList<TAnalyticsObjectProperty> {
public:
  TBytes SerializeItem(TAnalyticsObjectProperty* const& Property) const override;
  // Answers True once the property is created, whatever its own block loads.
  bool DeserializeItem(TAnalyticsObjectProperty*& Property, std::span<const uint8_t> Data) override;

protected:
  std::unique_ptr<TAnalyticsObjectProperty> CopyItem(const TAnalyticsObjectProperty& Property) const override {
    return Property.Clone();
  }
};

}  // namespace ostravix
