/*
 * Checks object properties. The typed constructors build display text from the value, the unit
 * system and the decimal separator. Each type writes its typed entries before Value, and the
 * factory knows six types. The tests also cover which entries a load needs, the person feature
 * keyword list, and the property list, whose items carry their type beside their block.
 * ScopedDecimalSeparator sets the separator per case, so the formatted numbers do not depend on
 * the machine's settings.
 */
#include "server/results/analytics_object_properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/config/format_settings.h"
#include "core/tests/block_of.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

// Sets the process's decimal separator for one test and restores the environment's.
class ScopedDecimalSeparator {
public:
  explicit ScopedDecimalSeparator(std::string_view separator) { SetDecimalSeparator(separator); }
  // This runs at the end of each loop iteration, so every case starts from the environment's
  // separator before setting its own.
  ~ScopedDecimalSeparator() { SetDecimalSeparator(""); }
};

// An ordinal that is neither asMetric nor asImperial; speed, area and height give empty text for
// it, except an unknown speed.
const auto kOther = static_cast<TAnalyticsObjectPropertyUnitSystem>(2);

TEST(AnalyticsObjectProperty, TypedConstructorsMakeTheDisplayText) {
  struct Case {
    const char* name;
    const char* separator;
    std::function<std::unique_ptr<TAnalyticsObjectProperty>()> make;
    const char* value;
  };
  using Speed = TAnalyticsObjectPropertySpeed;
  using Area = TAnalyticsObjectPropertyArea;
  using Height = TAnalyticsObjectPropertyHeight;
  // A speed of -1 gives "-" whatever the units, and other speeds print as whole numbers. Area and
  // height print one decimal with the set separator: 12.34 gives 12.3 and 0.05 gives 0.1. 6.04
  // with a comma separator gives 6,0.
  const Case cases[] = {
      {"speed unknown", ".", [] { return std::make_unique<Speed>(-1, asMetric); }, "-"},
      {"speed unknown whatever the units", ".", [] { return std::make_unique<Speed>(-1, kOther); }, "-"},
      {"speed metric", ".", [] { return std::make_unique<Speed>(42, asMetric); }, "42 km/h"},
      {"speed imperial", ".", [] { return std::make_unique<Speed>(42, asImperial); }, "42 mph"},
      {"speed other units", ".", [] { return std::make_unique<Speed>(42, kOther); }, ""},
      {"area with a point", ".", [] { return std::make_unique<Area>(12.34f, asMetric); }, "12.3 m\u00B2"},
      {"area with a comma", ",", [] { return std::make_unique<Area>(12.34f, asMetric); }, "12,3 m\u00B2"},
      {"area imperial", ".", [] { return std::make_unique<Area>(0.05f, asImperial); }, "0.1 ft\u00B2"},
      {"area other units", ".", [] { return std::make_unique<Area>(12.34f, kOther); }, ""},
      {"height metric", ".", [] { return std::make_unique<Height>(1.83f, asMetric); }, "1.8 m"},
      {"height imperial", ".", [] { return std::make_unique<Height>(1.83f, asImperial); }, "1.8 ft"},
      {"height imperial, comma", ",", [] { return std::make_unique<Height>(6.04f, asImperial); }, "6,0 ft"},
      {"height other units", ".", [] { return std::make_unique<Height>(1.83f, kOther); }, ""},
      {"classification", ".",
       [] { return std::make_unique<TAnalyticsObjectPropertyClassification>(3, "Vehicle"); }, "Vehicle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedDecimalSeparator separator(c.separator);
    EXPECT_EQ(c.make()->Value, c.value);
  }
  // "m²" is UTF-8: two bytes for the superscript.
  EXPECT_EQ(String("m\u00B2"), "m\xC2\xB2");
}

TEST(AnalyticsObjectProperty, BlocksHoldTheTypedParametersThenValue) {
  TAnalyticsObjectPropertyPersonFeatures features;
  features.Features = {apfHappy, apfGlasses};
  TAnalyticsObjectPropertyAge age;
  age.Age = 31;
  struct Case {
    const TAnalyticsObjectProperty& property;
    TAnalyticsObjectPropertyType type;
    const char* layout;
  };
  const TAnalyticsObjectPropertySpeed speed(42, asImperial);
  const TAnalyticsObjectPropertyArea area(12.34f, asMetric);
  const TAnalyticsObjectPropertyHeight height(1.83f, asMetric);
  const TAnalyticsObjectPropertyClassification classification(3, "Vehicle");
  // Each type writes its own typed entries in order, then Value. Area and height are Single, speed
  // and the classification id are Integer, and features are one String.
  const Case cases[] = {
      {speed, aopSpeed, "Speed:Integer UnitSystem:Integer Value:String"},
      {area, aopArea, "Area:Single UnitSystem:Integer Value:String"},
      {height, aopHeight, "Height:Single UnitSystem:Integer Value:String"},
      {classification, aopClassification, "ObjClassID:Integer ObjClassName:String Value:String"},
      {age, aopAge, "Age:Integer Value:String"},
      {features, aopPersonFeatures, "Features:String Value:String"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(c.property.PropertyType(), c.type);
    EXPECT_EQ(BlockLayout(c.property.Serialize()), c.layout);
    auto back = TAnalyticsObjectPropertyFactory::CreateProperty(c.type);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PropertyType(), c.type);
    // Loading a block into a fresh property of the same type and saving it again must give the
    // same bytes.
    EXPECT_TRUE(back->Deserialize(c.property.Serialize()));
    EXPECT_EQ(back->Serialize(), c.property.Serialize());
  }
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(area.Serialize()));
  // Area is written as a Single, so it is compared as a float rather than exactly.
  EXPECT_FLOAT_EQ(block.ReadSingleParam("Area"), 12.34f);
}

TEST(AnalyticsObjectProperty, FactoryKnowsTheSixTypesOnly) {
  // Ordinals 0 to 5 each give a property of that type with empty Value.
  for (int type = 0; type <= 5; ++type) {
    auto property = TAnalyticsObjectPropertyFactory::CreateProperty(static_cast<TAnalyticsObjectPropertyType>(type));
    ASSERT_NE(property, nullptr) << type;
    EXPECT_EQ(property->PropertyType(), type);
    EXPECT_EQ(property->Value, "");
  }
  // Any ordinal outside 0 to 5 gives null.
  for (int type : {-1, 6, 9}) {
    EXPECT_EQ(TAnalyticsObjectPropertyFactory::CreateProperty(static_cast<TAnalyticsObjectPropertyType>(type)),
              nullptr);
  }
  // Create with a type and text sets only Value, and the typed number stays 0. Legacy entries in
  // an object block are loaded this way.
  auto area = TAnalyticsObjectProperty::Create(aopArea, "7 m\u00B2");
  ASSERT_NE(dynamic_cast<TAnalyticsObjectPropertyArea*>(area.get()), nullptr);
  EXPECT_EQ(area->Value, "7 m\u00B2");
  EXPECT_EQ(static_cast<TAnalyticsObjectPropertyArea&>(*area).Area, 0);
}

TEST(AnalyticsObjectProperty, TypedNumbersAreRequiredStringsDefaultToEmpty) {
  TAnalyticsObjectPropertySpeed speed;
  // The block has Speed but no UnitSystem: the load fails after Speed is already read.
  EXPECT_FALSE(speed.Deserialize(BlockOf([](TCommParams& p) { p.CreateIntegerParam("Speed", 5); })));
  EXPECT_EQ(speed.Speed, 5);  // read before the failure
  EXPECT_FALSE(speed.Deserialize(BlockOf([](TCommParams& p) {
    // A Double where Speed must be an Integer fails the load.
    p.CreateDoubleParam("Speed", 5);  // mistyped
    p.CreateIntegerParam("UnitSystem", 0);
  })));

  TAnalyticsObjectPropertyArea area;
  EXPECT_FALSE(area.Deserialize(BlockOf([](TCommParams& p) {
    // A Double where Area must be a Single fails the load as well.
    p.CreateDoubleParam("Area", 1.5);  // Single expected
    p.CreateIntegerParam("UnitSystem", 0);
  })));

  TAnalyticsObjectPropertyClassification classification;
  classification.ObjClassName = "old";
  classification.Value = "old";
  // Only ObjClassID is required; the missing name and Value become empty rather than keeping
  // "old".
  EXPECT_TRUE(classification.Deserialize(BlockOf([](TCommParams& p) { p.CreateIntegerParam("ObjClassID", 2); })));
  EXPECT_EQ(classification.ObjClassID, 2);
  EXPECT_EQ(classification.ObjClassName, "");
  EXPECT_EQ(classification.Value, "");
}

TEST(AnalyticsObjectProperty, PersonFeaturesTravelAsKeywordsInOrdinalOrder) {
  TAnalyticsObjectPropertyPersonFeatures all;
  // All 16 ordinals are included. They are saved as keywords joined by commas without spaces, in
  // ordinal order.
  for (int i = 0; i < 16; ++i) all.Features.Include(static_cast<TAnalyticsObjectPropertyPersonFeatureType>(i));
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(all.Serialize()));
  EXPECT_EQ(block.ReadStringParam("Features"),
            "GENDER_MALE,GENDER_FEMALE,NEUTRAL,HAPPY,SADNESS,ANGER,SMILE,LAUGH,SURPRISED,FEAR,DISGUSTED,"
            "CONFUSED,SCREAMING,GLASSES,SUNGLASSES,OCCLUDED");

  struct Case {
    const char* text;
    TAnalyticsObjectPropertyPersonFeatureTypes features;
    const char* saved;
  };
  // Parsing ignores case and surrounding spaces and skips empty and unknown words. Saving uses
  // ordinal order whatever the input order, so " OCCLUDED ,gender_male" saves as
  // "GENDER_MALE,OCCLUDED".
  const Case cases[] = {
      {"happy, Glasses,UNKNOWN", {apfHappy, apfGlasses}, "HAPPY,GLASSES"},
      {"", {}, ""},
      {",, ,", {}, ""},
      {" OCCLUDED ,gender_male", {apfGenderMale, apfOccluded}, "GENDER_MALE,OCCLUDED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TAnalyticsObjectPropertyPersonFeatures property;
    // apfFear is absent from every expected set, so each case shows the load replaces the old
    // features.
    property.Features = {apfFear};  // emptied by the load
    ASSERT_TRUE(property.Deserialize(BlockOf([&](TCommParams& p) { p.CreateStringParam("Features", c.text); })));
    EXPECT_TRUE(property.Features == c.features);
    ASSERT_TRUE(block.Deserialize(property.Serialize()));
    EXPECT_EQ(block.ReadStringParam("Features"), c.saved);
  }

  // The keyword differs from the enumerator name: apfSurprise is "SURPRISED". Ordinal 16, past the
  // last feature, gives empty text.
  EXPECT_EQ(PersonFeatureToText(apfSurprise), "SURPRISED");
  EXPECT_EQ(PersonFeatureToText(static_cast<TAnalyticsObjectPropertyPersonFeatureType>(16)), "");
  TAnalyticsObjectPropertyPersonFeatureType feature = apfAnger;
  // Matching ignores case. A failed match returns False and leaves the output value unchanged.
  EXPECT_TRUE(TextToPersonFeature("sunGlasses", feature));
  EXPECT_EQ(feature, apfSunGlasses);
  EXPECT_FALSE(TextToPersonFeature("SURPRISE", feature));
  EXPECT_EQ(feature, apfSunGlasses);
}

TEST(AnalyticsObjectPropertyList, ItemsCarryTheirTypeBesideTheirBlock) {
  TAnalyticsObjectPropertyList list;
  list.Add(std::make_unique<TAnalyticsObjectPropertySpeed>(42, asMetric));
  list.Add(std::make_unique<TAnalyticsObjectPropertyClassification>(3, "Person"));

  TCommParams block;
  ASSERT_TRUE(block.Deserialize(list.Serialize()));
  // Records are numbered from 0, after CO.
  EXPECT_EQ(BlockLayout(list.Serialize()), "CO:Integer REC0:Bytes REC1:Bytes");
  const TBytes item = block.ReadBytesParam("REC1");
  // Each item holds its PropertyType beside its own block in Data, so the loader can make the
  // right class before reading the block.
  EXPECT_EQ(BlockLayout(item), "PropertyType:Integer Data:Bytes");
  TCommParams itemBlock;
  ASSERT_TRUE(itemBlock.Deserialize(item));
  EXPECT_EQ(itemBlock.ReadIntegerParam("PropertyType"), aopClassification);

  TAnalyticsObjectPropertyList back;
  ASSERT_TRUE(back.Deserialize(list.Serialize()));
  ASSERT_EQ(back.Count(), 2);
  // The static_cast is valid because REC0 was written from a speed property.
  EXPECT_EQ(static_cast<TAnalyticsObjectPropertySpeed*>(back[0])->Speed, 42);
  EXPECT_EQ(back[1]->Value, "Person");
}

TEST(AnalyticsObjectPropertyList, UnknownTypesAndMissingTypesFailTheLoad) {
  // Builds a two-item list: REC0 is a valid age item, and REC1 is the item under test.
  const auto withItem = [](TBytes item) {
    return BlockOf([&](TCommParams& p) {
      p.CreateIntegerParam("CO", 2);
      p.CreateBytesParam("REC0", BlockOf([](TCommParams& i) {
                           i.CreateIntegerParam("PropertyType", aopAge);
                           i.CreateBytesParam("Data", TAnalyticsObjectPropertyAge().Serialize());
                         }));
      p.CreateBytesParam("REC1", item);
    });
  };
  struct Case {
    const char* name;
    TBytes item;
  };
  // An unknown type, a missing PropertyType and bytes that are not a block each fail the load.
  const Case cases[] = {
      {"type 9", BlockOf([](TCommParams& p) {
         p.CreateIntegerParam("PropertyType", 9);
         p.CreateBytesParam("Data", TBytes{});
       })},
      {"no type", BlockOf([](TCommParams& p) { p.CreateBytesParam("Data", TBytes{}); })},
      {"not a block", TBytes{7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAnalyticsObjectPropertyList list;
    EXPECT_FALSE(list.Deserialize(withItem(c.item)));
    // The load stops at the bad item and keeps the items loaded before it.
    EXPECT_EQ(list.Count(), 1);  // the item before stays
  }

  // A known type whose own block does not load is still added.
  TAnalyticsObjectPropertyList list;
  // Type 0 with no Data entry is still added: only the wrapper and its type decide, not the item's
  // own load.
  EXPECT_TRUE(list.Deserialize(withItem(BlockOf([](TCommParams& p) { p.CreateIntegerParam("PropertyType", 0); }))));
  EXPECT_EQ(list.Count(), 2);
}

TEST(AnalyticsObjectPropertyList, AssignCopiesEachPropertyWithItsClass) {
  TAnalyticsObjectPropertyList source;
  source.Add(std::make_unique<TAnalyticsObjectPropertyHeight>(1.83f, asMetric));
  auto features = std::make_unique<TAnalyticsObjectPropertyPersonFeatures>();
  features->Features = {apfSmile};
  source.Add(std::move(features));

  TAnalyticsObjectPropertyList copy;
  // The age property in the target is dropped, because Assign clears the list before copying.
  copy.Add(std::make_unique<TAnalyticsObjectPropertyAge>());
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 2);
  // The copy holds its own objects, not the source's pointers.
  EXPECT_NE(copy[0], source[0]);
  EXPECT_EQ(copy.Serialize(), source.Serialize());

  const String height = source[0]->Value;
  // Changing the source after Assign must leave the copy's features and text as they were.
  static_cast<TAnalyticsObjectPropertyPersonFeatures*>(source[1])->Features = {};
  source[0]->Value = "changed";
  EXPECT_TRUE(static_cast<TAnalyticsObjectPropertyPersonFeatures*>(copy[1])->Features.Contains(apfSmile));
  EXPECT_EQ(copy[0]->Value, height);
}

}  // namespace
}  // namespace ostravix
