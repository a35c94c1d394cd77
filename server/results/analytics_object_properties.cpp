/*
 * Implements the object properties' blocks, display texts and factory, and the way the owning list
 * wraps each property. Save and load run in two steps: the base class writes or reads the class's
 * typed parameters through the virtual SaveTypedParams and LoadTypedParams, then handles "Value".
 * A throw from the typed step makes LoadParams answer False. The typed constructors build Value
 * once, while Create and the factory give objects with default typed fields. The list stores each
 * element as a block holding the type tag and the property's bytes, and on load it re-creates the
 * class from the tag through the factory.
 */
#include "server/results/analytics_object_properties.h"

#include <array>
#include <exception>
#include <string>

#include "core/base/text_compare.h"
#include "core/base/text_helpers.h"
#include "core/config/format_settings.h"

namespace ostravix {
namespace {

// Position i holds the keyword of feature ordinal i, so this order must follow the enumeration's
// order.
constexpr std::array<std::string_view, 16> kPersonFeatureKeywords = {
    "GENDER_MALE", "GENDER_FEMALE", "NEUTRAL",   "HAPPY",   "SADNESS",    "ANGER",
    "SMILE",       "LAUGH",         "SURPRISED", "FEAR",    "DISGUSTED",  "CONFUSED",
    "SCREAMING",   "GLASSES",       "SUNGLASSES", "OCCLUDED"};
// Adding a feature to the enumeration without a keyword here, or adding a keyword without a
// feature, fails the build.
static_assert(kPersonFeatureKeywords.size() == TAnalyticsObjectPropertyPersonFeatureTypes::kValueCount);

// Value with one decimal and its unit, or empty for a unit system that is neither.
String MeasureText(float Value, TAnalyticsObjectPropertyUnitSystem UnitSystem, std::string_view Metric,
                   std::string_view Imperial) {
  // Any other unit value gives empty text; for example, a UnitSystem of 2 gives an empty Value.
  if (UnitSystem != asMetric && UnitSystem != asImperial) return {};
  // For example, 12.34 in metric gives "12.3 m²" for an area, with the decimal separator taken
  // from the process's number format.
  String text = FormatFloatFixed(Value, 1);
  text += ' ';
  text.append(UnitSystem == asMetric ? Metric : Imperial);
  return text;
}

TAnalyticsObjectPropertyUnitSystem ReadUnitSystem(TCommParams& Params) {
  return static_cast<TAnalyticsObjectPropertyUnitSystem>(Params.ReadIntegerParam("UnitSystem"));
}

// Area and height: a Single under the property's name, then the unit system.
void SaveMeasure(TCommParams& Params, std::string_view Name, float Value,
                 TAnalyticsObjectPropertyUnitSystem UnitSystem) {
  // Area and height share this layout, so the two classes differ only in the parameter name.
  Params.CreateSingleParam(Name, Value);
  Params.CreateIntegerParam("UnitSystem", UnitSystem);
}

void LoadMeasure(TCommParams& Params, std::string_view Name, float& Value,
                 TAnalyticsObjectPropertyUnitSystem& UnitSystem) {
  Value = Params.ReadSingleParam(Name);
  UnitSystem = ReadUnitSystem(Params);
}

}  // namespace

String PersonFeatureToText(TAnalyticsObjectPropertyPersonFeatureType Feature) {
  const auto ordinal = static_cast<size_t>(Feature);
  return ordinal < kPersonFeatureKeywords.size() ? String(kPersonFeatureKeywords[ordinal]) : String();
}

bool TextToPersonFeature(std::string_view Text, TAnalyticsObjectPropertyPersonFeatureType& Feature) {
  for (size_t i = 0; i < kPersonFeatureKeywords.size(); ++i) {
    // SameText ignores case, so "happy" matches apfHappy.
    if (SameText(Text, kPersonFeatureKeywords[i])) {
      Feature = static_cast<TAnalyticsObjectPropertyPersonFeatureType>(i);
      return true;
    }
  }
  return false;
}

bool TAnalyticsObjectProperty::SaveParams(TCommParams& Params) const {
  SaveTypedParams(Params);
  Params.CreateStringParam("Value", Value);
  return true;
}

bool TAnalyticsObjectProperty::LoadParams(TCommParams& Params) {
  try {
    // A missing or mistyped typed Integer or Single throws here, so "Value" is never read and
    // keeps its old text.
    LoadTypedParams(Params);
    Value = Params.ReadStringParam("Value", true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::unique_ptr<TAnalyticsObjectProperty> TAnalyticsObjectProperty::Create(TAnalyticsObjectPropertyType PropertyType,
                                                                           std::string_view Value) {
  // Value is stored exactly as passed; nothing parses it back into the typed fields.
  auto property = TAnalyticsObjectPropertyFactory::CreateProperty(PropertyType);
  if (property) property->Value = String(Value);
  return property;
}

TAnalyticsObjectPropertySpeed::TAnalyticsObjectPropertySpeed(int32_t Speed,
                                                             TAnalyticsObjectPropertyUnitSystem UnitSystem)
    : Speed(Speed), UnitSystem(UnitSystem) {
  // A Speed of -1 means no speed and gives "-" whatever the unit. With 50 and asMetric, Value
  // becomes "50 km/h"; any other unit leaves Value empty.
  if (Speed == -1) {
    Value = String("-");
  } else if (UnitSystem == asMetric || UnitSystem == asImperial) {
    Value = std::to_string(Speed);
    Value.append(UnitSystem == asMetric ? " km/h" : " mph");
  }
}

void TAnalyticsObjectPropertySpeed::SaveTypedParams(TCommParams& Params) const {
  Params.CreateIntegerParam("Speed", Speed);
  Params.CreateIntegerParam("UnitSystem", UnitSystem);
}

void TAnalyticsObjectPropertySpeed::LoadTypedParams(TCommParams& Params) {
  Speed = Params.ReadIntegerParam("Speed");
  UnitSystem = ReadUnitSystem(Params);
}

TAnalyticsObjectPropertyArea::TAnalyticsObjectPropertyArea(float Area, TAnalyticsObjectPropertyUnitSystem UnitSystem)
    : Area(Area), UnitSystem(UnitSystem) {
  Value = MeasureText(Area, UnitSystem, "m\u00B2", "ft\u00B2");
}

void TAnalyticsObjectPropertyArea::SaveTypedParams(TCommParams& Params) const {
  SaveMeasure(Params, "Area", Area, UnitSystem);
}

void TAnalyticsObjectPropertyArea::LoadTypedParams(TCommParams& Params) {
  LoadMeasure(Params, "Area", Area, UnitSystem);
}

TAnalyticsObjectPropertyHeight::TAnalyticsObjectPropertyHeight(float Height,
                                                               TAnalyticsObjectPropertyUnitSystem UnitSystem)
    : Height(Height), UnitSystem(UnitSystem) {
  Value = MeasureText(Height, UnitSystem, "m", "ft");
}

void TAnalyticsObjectPropertyHeight::SaveTypedParams(TCommParams& Params) const {
  SaveMeasure(Params, "Height", Height, UnitSystem);
}

void TAnalyticsObjectPropertyHeight::LoadTypedParams(TCommParams& Params) {
  LoadMeasure(Params, "Height", Height, UnitSystem);
}

TAnalyticsObjectPropertyClassification::TAnalyticsObjectPropertyClassification(int32_t ObjClassID,
                                                                               std::string_view ObjClassName)
    : ObjClassID(ObjClassID), ObjClassName(ObjClassName) {
  // The this-> refers to the member String rather than the string_view parameter of the same name.
  Value = this->ObjClassName;
}

void TAnalyticsObjectPropertyClassification::SaveTypedParams(TCommParams& Params) const {
  Params.CreateIntegerParam("ObjClassID", ObjClassID);
  Params.CreateStringParam("ObjClassName", ObjClassName);
}

void TAnalyticsObjectPropertyClassification::LoadTypedParams(TCommParams& Params) {
  ObjClassID = Params.ReadIntegerParam("ObjClassID");
  ObjClassName = Params.ReadStringParam("ObjClassName", true);
}

void TAnalyticsObjectPropertyAge::SaveTypedParams(TCommParams& Params) const {
  Params.CreateIntegerParam("Age", Age);
}

void TAnalyticsObjectPropertyAge::LoadTypedParams(TCommParams& Params) { Age = Params.ReadIntegerParam("Age"); }

void TAnalyticsObjectPropertyPersonFeatures::SaveTypedParams(TCommParams& Params) const {
  String text;
  // Walking ordinals in order keeps the text stable: {apfGlasses, apfHappy} saves as
  // "HAPPY,GLASSES", and an empty set saves as an empty string.
  for (size_t i = 0; i < kPersonFeatureKeywords.size(); ++i) {
    const auto feature = static_cast<TAnalyticsObjectPropertyPersonFeatureType>(i);
    if (!Features.Contains(feature)) continue;
    if (!text.empty()) text += ',';
    text.append(kPersonFeatureKeywords[i]);
  }
  Params.CreateStringParam("Features", text);
}

void TAnalyticsObjectPropertyPersonFeatures::LoadTypedParams(TCommParams& Params) {
  const String text = Params.ReadStringParam("Features", true);
  // The set is cleared first, so a load replaces the earlier features instead of merging with
  // them.
  Features = {};
  std::string_view rest = text;
  // The last part after the final comma is handled too. For example, " happy , ,FEAR" gives HAPPY
  // and FEAR; the blank middle part matches nothing and is skipped.
  while (true) {
    const size_t comma = rest.find(',');
    TAnalyticsObjectPropertyPersonFeatureType feature;
    if (TextToPersonFeature(TrimView(rest.substr(0, comma)), feature)) Features.Include(feature);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

std::unique_ptr<TAnalyticsObjectProperty> TAnalyticsObjectPropertyFactory::CreateProperty(
    TAnalyticsObjectPropertyType PropertyType) {
  // Only the six named types have a class; any other integer cast to the enumeration falls through
  // to nullptr.
  switch (PropertyType) {
    case aopSpeed: return std::make_unique<TAnalyticsObjectPropertySpeed>();
    case aopArea: return std::make_unique<TAnalyticsObjectPropertyArea>();
    case aopHeight: return std::make_unique<TAnalyticsObjectPropertyHeight>();
    case aopClassification: return std::make_unique<TAnalyticsObjectPropertyClassification>();
    case aopAge: return std::make_unique<TAnalyticsObjectPropertyAge>();
    case aopPersonFeatures: return std::make_unique<TAnalyticsObjectPropertyPersonFeatures>();
  }
  return nullptr;
}

TBytes TAnalyticsObjectPropertyList::SerializeItem(TAnalyticsObjectProperty* const& Property) const {
  TCommParams block;
  // A null element saves an empty block, which has no "PropertyType" to load from later.
  if (Property != nullptr) {
    block.CreateIntegerParam("PropertyType", Property->PropertyType());
    block.CreateBytesParam("Data", Property->Serialize());
  }
  return block.ToBytes();
}

bool TAnalyticsObjectPropertyList::DeserializeItem(TAnalyticsObjectProperty*& Property,
                                                   std::span<const uint8_t> Data) {
  TCommParams block;
  // Bytes that do not parse answer False before any property is made.
  if (!block.DeserializeBorrowed(Data.data(), Data.size())) return false;
  const auto type = static_cast<TAnalyticsObjectPropertyType>(block.ReadIntegerParam("PropertyType"));
  const auto data = block.ReadBytesView("Data", true);
  auto created = TAnalyticsObjectPropertyFactory::CreateProperty(type);
  // An unknown type answers False and leaves Property untouched.
  if (!created) return false;
  Property = created.release();
  // The outcome of Deserialize does not change the answer, so a property whose own block fails to
  // load still joins the list with whatever it read.
  Property->Deserialize(data);
  return true;
}

}  // namespace ostravix
