/*
 * Lays out the VCA object classes: each class carries its area and speed ranges as nested blocks,
 * and the class list stores classes as numbered blocks under "CL<i>". SetDefaults on the list
 * fills it from a three-entry table; every other record takes the key defaults given in its
 * layout.
 */
#include "server/configuration/analytics_vca_classes.h"

#include "core/i18n/translation_data.h"
#include "server/configuration/configuration_layout.h"

namespace ostravix {

using namespace configuration_layout;

namespace {

// Person, group of people, vehicle: named in the language active when the defaults are set.
void DefaultClassObjects(std::vector<TAnalyticsVCAClassObject>& classes) {
  struct Default {
    const char* textID;
    TAnalyticsVCAArea area;
    TAnalyticsVCASpeed speed;
  };
  static constexpr Default kDefaults[] = {
      {"IDS_41011", {5, 20}, {0, 20}},
      {"IDS_41012", {21, 39}, {0, 20}},
      {"IDS_41013", {40, 1000}, {0, 200}},
  };
  for (size_t i = 0; i < std::size(kDefaults); ++i) {
    // Appends, and ClsObjectId is the table index, so the classes get ids 0, 1 and 2 and names
    // looked up when this runs.
    classes.push_back({.Enable = true,
                       .Name = GetLocalizedText(kDefaults[i].textID),
                       .ClsObjectId = static_cast<int32_t>(i),
                       .AreaSetting = kDefaults[i].area,
                       .SpeedSetting = kDefaults[i].speed});
  }
}

using Speed = TAnalyticsVCASpeed;
constexpr auto kSpeed = Layout<Speed>(
    Key("SLO", &Speed::SpeedLo, 0),
    Key("SUP", &Speed::SpeedUp, 200));

using Area = TAnalyticsVCAArea;
constexpr auto kArea = Layout<Area>(
    Key("ALO", &Area::AreaLo, 0),
    Key("AUP", &Area::AreaUp, 2000));

using ClassObject = TAnalyticsVCAClassObject;
// "ENB" defaults to True while the constructor leaves Enable false, so a class read without it is
// enabled.
constexpr auto kClassObject = Layout<ClassObject>(
    Key("ENB", &ClassObject::Enable, true),
    Key("NAM", &ClassObject::Name, ""),
    Key("CID", &ClassObject::ClsObjectId, 0),
    Nested("AST", &ClassObject::AreaSetting).Required(),
    Nested("SST", &ClassObject::SpeedSetting).Required());

using ClassObjects = TAnalyticsVCAClassObjects;
constexpr auto kClassObjects = Layout<ClassObjects>(
    Elements("CO", "CL", &ClassObjects::ClassObjects).DefaultsBy(DefaultClassObjects));

}  // namespace

QRV_CONFIGURATION_RECORD(TAnalyticsVCASpeed, kSpeed)
QRV_CONFIGURATION_RECORD(TAnalyticsVCAArea, kArea)
QRV_CONFIGURATION_RECORD(TAnalyticsVCAClassObject, kClassObject)
QRV_CONFIGURATION_RECORD(TAnalyticsVCAClassObjects, kClassObjects)

}  // namespace ostravix
