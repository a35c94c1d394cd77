// What each record writes after SetDefaults, what it reads from nothing, and the default
// object classes.
#include <gtest/gtest.h>

#include <functional>

#include "core/i18n/localization.h"
#include "core/i18n/translation_data.h"
#include "core/tests/localization_state.h"
#include "server/configuration/analytics_quorvane_configuration.h"
#include "server/configuration/analytics_vca_configuration.h"
#include "server/configuration/tests/key_listing.h"

namespace ostravix {
namespace {

// Shared by the five simple rules (Presence, Enter, Exit, Appear, Disappear), whose block holds
// only ACT, RTM and EAC in that writing order.
constexpr const char* kPlainRule = "ACT:Boolean=False RTM:Integer=0 EAC:Bytes";

// One row per record type: the expected listing of its defaults, plus two type-erased checks built
// by Case, so the loops below need not know the record type.
struct RecordCase {
  const char* name;
  const char* listing;  // the defaults' block
  std::function<String()> defaultsListing;
  // Deserialize of no bytes: True and equal to SetDefaults' record.
  std::function<void()> expectEmptyReadsDefaults;
};

template <class R>
RecordCase Case(const char* name, const char* listing) {
  return {name, listing,
          [] {
            R record;
            record.SetDefaults();
            return KeyListing(record.Serialize());
          },
          [] {
            R defaults;
            defaults.SetDefaults();
            R loaded;
            EXPECT_TRUE(loaded.Deserialize({}));
            EXPECT_TRUE(loaded == defaults);
          }};
}

// Transcribed from the record tables: keys in writing order, their types and defaults.
const RecordCase kCases[] = {
    Case<TAnalyticsConfigurationDataVCA>("DataVCA", "ADV:Bytes TMP:Bytes CCL:Bytes ZNS:Bytes CNT:Bytes CSO:Bytes"),
    Case<TAnalyticsVCAAdvanced>("Advanced", "FTR:Bytes TRK:Bytes EVT:Bytes"),
    Case<TAnalyticsVCAFeatures>("Features", "OBT:Boolean=True ARO:Boolean=True CTL:Boolean=True CSC:Boolean=False"),
    Case<TAnalyticsVCATracker>("Tracker", "MOS:Integer=10 OHT:Integer=60 TDP:Integer=0"),
    Case<TAnalyticsVCAEvents>("Events", "ART:Integer=5"),
    Case<TAnalyticsVCATamper>("Tamper",
                              "ACT:Boolean=False RTM:Integer=0 TTM:Integer=20 TAR:Integer=50 LGT:Boolean=False "
                              "EAC:Bytes"),
    Case<TAnalyticsVCACalibration>("Calibration",
                                   "HGT:Double=10 TLT:Double=30 PAN:Double=0 RLL:Double=0 FOV:Double=40 "
                                   "HUN:Cardinal=0 SUN:Cardinal=0"),
    Case<TAnalyticsVCARules>("Rules",
                             "PSC:Bytes ETR:Bytes EXT:Bytes APP:Bytes DPP:Bytes STP:Bytes DFT:Bytes SFT:Bytes "
                             "LTR:Bytes TLG:Bytes CTL:Bytes ABO:Bytes RMO:Bytes"),
    Case<TAnalyticsVCARulePresence>("Presence", kPlainRule),
    Case<TAnalyticsVCARuleEnter>("Enter", kPlainRule),
    Case<TAnalyticsVCARuleExit>("Exit", kPlainRule),
    Case<TAnalyticsVCARuleAppear>("Appear", kPlainRule),
    Case<TAnalyticsVCARuleDisappear>("Disappear", kPlainRule),
    Case<TAnalyticsVCARuleStopped>("Stopped", "ACT:Boolean=False RTM:Integer=0 STM:Integer=5 EAC:Bytes"),
    Case<TAnalyticsVCARuleDirectionFilter>("DirectionFilter",
                                           "ACT:Boolean=False RTM:Integer=0 DTN:Integer=90 AGL:Integer=180 EAC:Bytes"),
    Case<TAnalyticsVCARuleSpeedFilter>("SpeedFilter",
                                       "ACT:Boolean=False RTM:Integer=0 LBD:Integer=0 UBD:Integer=200 EAC:Bytes"),
    Case<TAnalyticsVCARuleLoitering>("Loitering", "ACT:Boolean=False RTM:Integer=0 LTT:Integer=20 EAC:Bytes"),
    Case<TAnalyticsVCARuleTailgating>("Tailgating",
                                      "ACT:Boolean=False RTM:Integer=0 TRG:Integer=0 THR:Integer=5 EAC:Bytes"),
    Case<TAnalyticsVCARuleCountingLine>("CountingLine",
                                        "DRA:Boolean=False DRB:Boolean=False UCB:Boolean=True WID:Double=6.1 "
                                        "SHW:Boolean=False"),
    Case<TAnalyticsVCARuleAbandonedObjects>("AbandonedObjects",
                                            "ACT:Boolean=False RTM:Integer=0 ATM:Integer=20 EAC:Bytes"),
    Case<TAnalyticsVCARuleRemovedObjects>("RemovedObjects", "ACT:Boolean=False RTM:Integer=0 RMT:Integer=20 EAC:Bytes"),
    Case<TAnalyticsVCAObjectsClass>("ObjectsClass", "LO:Integer=0 CO:Integer=0"),
    Case<TAnalyticsVCAZone>("VCAZone",
                            "ID:Integer=0 NAM:String=\"\" CLR:Integer=0 CO:Integer=0 ZTP:Integer=0 ZSL:Integer=0 "
                            "XWR:Integer=0 YHR:Integer=0 RLS:Bytes COB:Bytes"),
    Case<TAnalyticsVCAZones>("VCAZones", "CO:Integer=0"),
    Case<TAnalyticsVCASubCounters>("SubCounters", "CO:Integer=0"),
    Case<TAnalyticsVCACounter>("Counter",
                               "ID:Integer=-1 DES:String=\"\" CLR:Integer=0 POS:Bytes RFW:Integer=0 RFH:Integer=0 "
                               "SCI:Bytes SCD:Bytes SCO:Bytes"),
    Case<TAnalyticsVCACounters>("Counters", "CO:Integer=0"),
    Case<TAnalyticsVCASpeed>("Speed", "SLO:Integer=0 SUP:Integer=200"),
    Case<TAnalyticsVCAArea>("Area", "ALO:Integer=0 AUP:Integer=2000"),
    Case<TAnalyticsConfigurationDataQuorvane>("DataQuorvane", "FCD:Bytes ZNS:Bytes"),
    Case<TAnalyticsQuorvaneFaceDetect>("FaceDetect", "ACT:Boolean=False"),
    Case<TAnalyticsQuorvaneZones>("QuorvaneZones", "CO:Integer=0"),
    Case<TAnalyticsQuorvaneZone>("QuorvaneZone",
                                 "ID:Integer=0 NAM:String=\"\" CLR:Integer=0 CO:Integer=0 XWR:Integer=0 YHR:Integer=0 "
                                 "RLS:Bytes"),
    Case<TAnalyticsQuorvaneRules>("QuorvaneRules", "FOJ:Bytes MOJ:Bytes"),
    Case<TAnalyticsQuorvaneRuleAbandonedObjects>("QuorvaneAbandoned",
                                                 "ACT:Boolean=False RTM:Integer=0 FTM:Integer=20 ITA:Boolean=False "
                                                 "OSZ:Bytes EAC:Bytes"),
    Case<TAnalyticsQuorvaneRuleRemovedObjects>("QuorvaneRemoved",
                                               "ACT:Boolean=False RTM:Integer=0 ATM:Integer=20 EAC:Bytes"),
};

TEST(ConfigurationDefaultsTest, EachRecordWritesItsKeysInOrderWithTheirDefaults) {
  for (const RecordCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Comparing whole listings catches a renamed, reordered, retyped or re-defaulted key at once.
    // Bytes entries show only their type, so nested defaults are checked in their own rows.
    EXPECT_EQ(c.defaultsListing(), c.listing);
  }
}

TEST(ConfigurationDefaultsTest, NoBytesReadAsTheDefaults) {
  for (const RecordCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The check runs its EXPECTs inside the lambda; SCOPED_TRACE ties any failure to the record
    // name.
    c.expectEmptyReadsDefaults();
  }
}

// The records whose reading of nothing differs from their defaults.
TEST(ConfigurationDefaultsTest, RecordsThatReadNothingOtherwise) {
  TAnalyticsVCASubCounter subCounter;
  subCounter.SetDefaults();
  // SetDefaults writes ZID as -1, but reading no bytes gives ZoneID 0 and no rule type. That
  // mismatch keeps this record out of kCases.
  EXPECT_EQ(KeyListing(subCounter.Serialize()), "ZID:Integer=-1 RTP:Integer=0");
  EXPECT_TRUE(subCounter.Deserialize({}));
  EXPECT_EQ(subCounter.ZoneID, 0);
  EXPECT_EQ(subCounter.RuleType, vcrNone);

  TAnalyticsVCAClassObject classObject;
  classObject.SetDefaults();
  EXPECT_EQ(KeyListing(classObject.Serialize()), "ENB:Boolean=True NAM:String=\"\" CID:Integer=0 AST:Bytes SST:Bytes");
  EXPECT_FALSE(classObject.Deserialize({}));  // "AST" and "SST" are required

  TQuorvaneAnalyticsSizeObjects sizes;
  sizes.SetDefaults();
  EXPECT_EQ(KeyListing(sizes.Serialize()), "MAX:Bytes MIN:Bytes");
  EXPECT_FALSE(sizes.Deserialize({}));  // "MAX" and "MIN" are required
}

TEST(ConfigurationDefaultsTest, NestedRectanglesAndDefaultClassesWriteTheirOwnBlocks) {
  TQuorvaneAnalyticsSizeObjects sizes;
  sizes.SetDefaults();
  TCommParams block;
  // Re-reads the record's bytes as a generic parameter block, so a nested Bytes entry can be
  // listed key by key.
  ASSERT_TRUE(block.Deserialize(sizes.Serialize()));
  // A defaulted rectangle writes its four sides and then its two corners as nested blocks.
  EXPECT_EQ(KeyListing(block.ReadBytesParam("MAX")),
            "Left:Integer=0 Top:Integer=0 Right:Integer=0 Bottom:Integer=0 TopLeft:Bytes BottomRight:Bytes");

  TAnalyticsVCAClassObjects classes;
  classes.SetDefaults();
  // SetDefaults on the class list fills three classes, so CO is 3 and the entries run from CL0 to
  // CL2. This differs from the zero count the bare list reads from no bytes.
  EXPECT_EQ(KeyListing(classes.Serialize()), "CO:Integer=3 CL0:Bytes CL1:Bytes CL2:Bytes");
  ASSERT_TRUE(block.Deserialize(classes.Serialize()));
  EXPECT_EQ(KeyListing(block.ReadBytesParam("CL2")),
            "ENB:Boolean=True NAM:String=\"Veículo\" CID:Integer=2 AST:Bytes SST:Bytes");
}

TEST(ConfigurationDefaultsTest, DefaultQuorvaneConfigurationIsFiftyFiveBytes) {
  TAnalyticsConfigurationDataQuorvane data;
  data.SetDefaults();
  const TBytes expected = {
      0x01, 0x02, 0x00, 0x00, 0x00,                                  // version, 2 entries
      0x03, 'F', 'C', 'D', 0x09, 0x0F, 0x00, 0x00, 0x00,             // "FCD" Bytes, 15
      0x01, 0x01, 0x00, 0x00, 0x00,                                  //   1 entry
      0x03, 'A', 'C', 'T', 0x06, 0x01, 0x00, 0x00, 0x00, 0x00,       //   "ACT" Boolean False
      0x03, 'Z', 'N', 'S', 0x09, 0x11, 0x00, 0x00, 0x00,             // "ZNS" Bytes, 17
      0x01, 0x01, 0x00, 0x00, 0x00,                                  //   1 entry
      0x02, 'C', 'O', 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //   "CO" Integer 0
  };
  // Pins the table's own size first, so a miscounted table fails here instead of as a confusing
  // byte mismatch.
  ASSERT_EQ(expected.size(), 55u);
  // A byte-exact comparison fixes the wire layout. Any change to key order, value types or the
  // lengths of nested blocks shows up here.
  EXPECT_EQ(data.Serialize(), expected);
}

// Shared assertions for one default class. Every default class is expected to be enabled, and the
// trace labels failures by class ID.
void ExpectClass(const TAnalyticsVCAClassObject& c, int32_t id, const String& name, TAnalyticsVCAArea area,
                 TAnalyticsVCASpeed speed) {
  SCOPED_TRACE(id);
  EXPECT_TRUE(c.Enable);
  EXPECT_EQ(c.ClsObjectId, id);
  EXPECT_EQ(c.Name, name);
  EXPECT_EQ(c.AreaSetting, area);
  EXPECT_EQ(c.SpeedSetting, speed);
}

TEST(ConfigurationDefaultsTest, VCAConfigurationFromNothingHoldsTheThreeDefaultClasses) {
  TAnalyticsConfigurationDataVCA data;
  // The composite reads no bytes as its defaults, and those include the three built-in classes
  // with their area and speed ranges.
  ASSERT_TRUE(data.Deserialize({}));
  const auto& classes = data.ClassObjects.ClassObjects;
  ASSERT_EQ(classes.size(), 3u);
  // Pairs follow the order ALO, AUP for area and SLO, SUP for speed. The Area record's own
  // defaults are 0 and 2000, so these ranges come from the class defaults, not from the Area
  // record.
  ExpectClass(classes[0], 0, "Pessoa", {5, 20}, {0, 20});
  ExpectClass(classes[1], 1, "Grupo de pessoas", {21, 39}, {0, 20});
  ExpectClass(classes[2], 2, "Veículo", {40, 1000}, {0, 200});

  // The list alone reads "CO" as 0.
  TAnalyticsVCAClassObjects list;
  EXPECT_TRUE(list.Deserialize({}));
  EXPECT_TRUE(list.ClassObjects.empty());
}

// The stand-in localization library's list makes Spanish the default language; the built-in
// texts are Portuguese only, so English has no class names at all.
class DefaultClassNamesLanguageTest : public testing::Test {
protected:
  DefaultClassNamesLanguageTest() {
    // The language list is replaced before any class name is looked up, so SetDefaults below
    // resolves names against this list.
    LoadLanguageList("LocalizationSystemUnknown.dll");
    FreeTranslationData();  // the next lookup takes the new default language
  }

  // Destroyed after state_ restored the language list: the next lookup starts afresh.
  struct FreshTranslationData {
    ~FreshTranslationData() { FreeTranslationData(); }
  } fresh_;
  // Declared after fresh_. Both members are built before the constructor body changes the language
  // list, and state_ is destroyed before fresh_ clears the translations.
  ScopedLocalizationState state_;
};

TEST_F(DefaultClassNamesLanguageTest, NamesFollowTheLanguageActiveWhenTheDefaultsAreSet) {
  // Guards the premise: if the default index were not 3, the language indices used below would
  // mean other languages.
  ASSERT_EQ(LanguageList().DefaultIndex(), 3);
  TAnalyticsVCAClassObjects classes;
  // Index 2 selects a language with no built-in class names, so all three names come out empty
  // while the count stays 3.
  SetActiveLanguageIndex(2);
  classes.SetDefaults();
  ASSERT_EQ(classes.ClassObjects.size(), 3u);
  for (const auto& c : classes.ClassObjects) EXPECT_EQ(c.Name, "");

  // Calling SetDefaults again under index 1 rebuilds the list. The size stays 3, so the list is
  // replaced rather than appended to, and the names are resolved at SetDefaults time rather than
  // stored once.
  SetActiveLanguageIndex(1);
  classes.SetDefaults();
  ASSERT_EQ(classes.ClassObjects.size(), 3u);
  EXPECT_EQ(classes.ClassObjects[0].Name, "Pessoa");
  EXPECT_EQ(classes.ClassObjects[1].Name, "Grupo de pessoas");
}

}  // namespace
}  // namespace ostravix
