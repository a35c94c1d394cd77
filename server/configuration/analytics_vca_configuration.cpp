/*
 * Lays out the VCA engine's configuration: the advanced block nests feature switches, tracker and
 * event settings, beside the tamper rule, camera calibration, zones, counters and object classes,
 * each a nested block. Each layout names a record's keys and defaults, from which
 * QRV_CONFIGURATION_RECORD builds its operations.
 */
#include "server/configuration/analytics_vca_configuration.h"

#include "server/configuration/configuration_layout.h"

namespace ostravix {

using namespace configuration_layout;

namespace {

using Features = TAnalyticsVCAFeatures;
constexpr auto kFeatures = Layout<Features>(
    Key("OBT", &Features::ObjectTracking, true),
    Key("ARO", &Features::AbRmObjects, true),
    Key("CTL", &Features::CountingLine, true),
    Key("CSC", &Features::CameraShakeCancellation, false));

using Tracker = TAnalyticsVCATracker;
// "TDP" travels as an ordinal whose low byte is kept, so a value past tdpMidbottom can be stored
// and its uses need a default branch.
constexpr auto kTracker = Layout<Tracker>(
    Key("MOS", &Tracker::MinimumObjectSize, 10),
    Key("OHT", &Tracker::ObjectHoldOnTime, 60),
    Key("TDP", &Tracker::DetectionPoint, tdpDefault));

using Events = TAnalyticsVCAEvents;
constexpr auto kEvents = Layout<Events>(
    Key("ART", &Events::RetriggerTime, 5));

using Advanced = TAnalyticsVCAAdvanced;
constexpr auto kAdvanced = Layout<Advanced>(
    Nested("FTR", &Advanced::Features),
    Nested("TRK", &Advanced::Tracker),
    Nested("EVT", &Advanced::Events));

using Tamper = TAnalyticsVCATamper;
// Event actions go out as "EAC"; a block whose "EAC" holds nothing has its old alarm-action text
// "AAC" converted on reading.
constexpr auto kTamper = Layout<Tamper>(
    Key("ACT", &Tamper::Active, false),
    Key("RTM", &Tamper::RearmTime, 0),
    Key("TTM", &Tamper::TamperTime, 20),
    Key("TAR", &Tamper::TamperAreaPercent, 50),
    Key("LGT", &Tamper::ChangeLights, false),
    Actions(&Tamper::EventActions));

using Calibration = TAnalyticsVCACalibration;
constexpr auto kCalibration = Layout<Calibration>(
    Key("HGT", &Calibration::Height, 10.0),
    Key("TLT", &Calibration::Tilt, 30.0),
    Key("PAN", &Calibration::Pan, 0.0),
    Key("RLL", &Calibration::Roll, 0.0),
    Key("FOV", &Calibration::FOV, 40.0),
    Key("HUN", &Calibration::HeightUnits, 0),
    Key("SUN", &Calibration::SpeedUnits, 0));

using Data = TAnalyticsConfigurationDataVCA;
// Read in this order; if "TMP" answers False, the read stops and "CCL", "ZNS", "CNT" and "CSO"
// keep their defaults.
constexpr auto kData = Layout<Data>(
    Nested("ADV", &Data::Advanced),
    Nested("TMP", &Data::Tamper),
    Nested("CCL", &Data::CameraCalibration),
    Nested("ZNS", &Data::Zones),
    Nested("CNT", &Data::Counters),
    Nested("CSO", &Data::ClassObjects));

}  // namespace

QRV_CONFIGURATION_RECORD(TAnalyticsVCAFeatures, kFeatures)
QRV_CONFIGURATION_RECORD(TAnalyticsVCATracker, kTracker)
QRV_CONFIGURATION_RECORD(TAnalyticsVCAEvents, kEvents)
QRV_CONFIGURATION_RECORD(TAnalyticsVCAAdvanced, kAdvanced)
QRV_CONFIGURATION_RECORD(TAnalyticsVCATamper, kTamper)
QRV_CONFIGURATION_RECORD(TAnalyticsVCACalibration, kCalibration)
QRV_CONFIGURATION_RECORD(TAnalyticsConfigurationDataVCA, kData)

}  // namespace ostravix
