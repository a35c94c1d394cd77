/*
 * Parses a JSON text into an analytics engine configuration record through a family of Read
 * overloads. Booleans, integers, doubles, strings, enumerations, points, rectangles and vectors
 * each have their own overload; any other record goes through the generic Read, which opens a
 * TJsonFields walker, lets the record's Fields overload name each field it has, and then calls
 * Done to reject any key that was not named. Paths such as "Zones.Zones[0].Points[1]" are built as
 * the recursion descends, so every EJsonRecord names where it failed. EngineConfigurationFromJson
 * chooses the record by engine, fills in its defaults, lays the document over them and turns any
 * exception into the Error string.
 */
#include "tools/peer/peer_config_json.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "core/serialization/enum_names.h"
#include "tools/peer/peer_files.h"

namespace ostravix::peer {
namespace {

using nlohmann::json;

// Kept apart from nlohmann's json::exception so EngineConfigurationFromJson can give only syntax
// errors the "not JSON" prefix and pass record errors on as they are.
class EJsonRecord : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An empty path is the document root, so a top-level failure reads "the record: expected an
// object" instead of starting with a colon.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw EJsonRecord((path.empty() ? std::string("the record") : path) + ": " + what);
}

// Walks one JSON object against a record's field list: each named field present is read,
// and Done refuses names the record does not have.
class TJsonFields {
public:
  // Keeps a reference to Object, so the json value must outlive the walker. A non-object is
  // rejected here, before any Fields call looks up a key in it.
  TJsonFields(const json& Object, std::string Path) : object_(Object), path_(std::move(Path)) {
    if (!object_.is_object()) Fail(path_, "expected an object");
  }

  template <class T>
  TJsonFields& operator()(const char* Name, T& Field);

  // Must run after the record's whole Fields chain, since only then does known_ hold every name.
  // For example, {"X": 1, "Z": 2} read as a point at "P" fails with "P.Z: no such field".
  void Done() const {
    for (const auto& item : object_.items()) {
      if (!known_.contains(item.key())) Fail(Child(item.key()), "no such field");
    }
  }

private:
  // At the root the name stands alone ("Zones"); below it is joined with a dot ("Zones" then
  // "Zones.Zones").
  std::string Child(const std::string& name) const { return path_.empty() ? name : path_ + "." + name; }

  const json& object_;
  std::string path_;
  // Every name the Fields chain offered, whether or not the object has it.
  std::set<std::string> known_;
};

// The generic record overload is declared before its definition so that the vector overload and
// operator() can recurse into records defined further down.
template <class T>
void Read(const json& j, const std::string& path, T& value);

// Only a JSON boolean is accepted; 0 and 1 are refused.
void Read(const json& j, const std::string& path, bool& value) {
  if (!j.is_boolean()) Fail(path, "expected true or false");
  value = j.get<bool>();
}

// nlohmann keeps a non-negative integer as unsigned and a negative one as signed, so each branch
// checks I's range in a 64-bit type of the same signedness. For example, with int16_t 40000 takes
// the unsigned branch and exceeds 32767. With uint32_t, -1 takes the signed branch and falls below
// the minimum of 0.
template <class I>
  requires std::is_integral_v<I>
void Read(const json& j, const std::string& path, I& value) {
  // A JSON float is refused even when it is whole, such as 3.0.
  if (!j.is_number_integer()) Fail(path, "expected an integer");
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) Fail(path, "out of range");
    value = static_cast<I>(v);
  } else {
    const auto v = j.get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        v > static_cast<int64_t>(std::numeric_limits<I>::max())) {
      Fail(path, "out of range");
    }
    value = static_cast<I>(v);
  }
}

// Accepts integers as well as floats.
void Read(const json& j, const std::string& path, double& value) {
  if (!j.is_number()) Fail(path, "expected a number");
  value = j.get<double>();
}

void Read(const json& j, const std::string& path, String& value) {
  if (!j.is_string()) Fail(path, "expected a string");
  value = j.get<std::string>();
}

// A string must match a value name. Any other input must be an integer ordinal that
// EnumFromOrdinal accepts, so a float, a boolean or an unknown ordinal gets the broader message.
template <NamedEnum E>
void Read(const json& j, const std::string& path, E& value) {
  if (j.is_string()) {
    if (!EnumFromName(j.get<std::string>(), value)) Fail(path, "no such value");
    return;
  }
  if (!j.is_number_integer() || !EnumFromOrdinal(j.get<int64_t>(), value)) {
    Fail(path, "expected a value name or its ordinal");
  }
}

// The array form must have exactly two elements, with paths like "Points[2][0]". In the object
// form a missing X or Y keeps its current value.
void Read(const json& j, const std::string& path, TPoint& value) {
  if (j.is_array()) {
    if (j.size() != 2) Fail(path, "expected [X, Y]");
    Read(j[0], path + "[0]", value.X);
    Read(j[1], path + "[1]", value.Y);
    return;
  }
  TJsonFields(j, path)("X", value.X)("Y", value.Y).Done();
}

// Rectangles have only the object form; a missing side keeps its current value.
void Read(const json& j, const std::string& path, TRect& value) {
  TJsonFields(j, path)("Left", value.Left)("Top", value.Top)("Right", value.Right)("Bottom", value.Bottom).Done();
}

// Replaces the whole vector instead of merging by index, so one zone in the document leaves
// exactly one zone. Each element starts from value-initialisation, plus SetDefaults when its type
// has one, before the JSON overrides it.
template <class T>
void Read(const json& j, const std::string& path, std::vector<T>& value) {
  if (!j.is_array()) Fail(path, "expected an array");
  // The count is checked before clear and before any element is built, so an oversized array
  // allocates nothing.
  if (j.size() > static_cast<size_t>(kMaxConfigurationEntries)) Fail(path, "too many entries");
  value.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    T element{};
    if constexpr (requires { element.SetDefaults(); }) element.SetDefaults();
    Read(j[i], path + "[" + std::to_string(i) + "]", element);
    value.push_back(std::move(element));
  }
}

// The name goes into known_ even when the key is absent, so Done accepts it and the field keeps
// the value it already held. Returning *this lets Fields chain the calls.
template <class T>
TJsonFields& TJsonFields::operator()(const char* Name, T& Field) {
  known_.insert(Name);
  if (const auto it = object_.find(Name); it != object_.end()) Read(*it, Child(Name), Field);
  return *this;
}

// The records: each lists its fields once, in declaration order, with their own names.

void Fields(TJsonFields& f, TAnalyticsQuorvaneFaceDetect& r) { f("Active", r.Active); }
void Fields(TJsonFields& f, TQuorvaneAnalyticsSizeObjects& r) { f("Max", r.Max)("Min", r.Min); }
void Fields(TJsonFields& f, TAnalyticsQuorvaneRuleAbandonedObjects& r) {
  f("Active", r.Active)("RearmTime", r.RearmTime)("AbandonedObjectsTime", r.AbandonedObjectsTime)(
      "IntersectArea", r.IntersectArea)("ObjectSize", r.ObjectSize);
}
void Fields(TJsonFields& f, TAnalyticsQuorvaneRuleRemovedObjects& r) {
  f("Active", r.Active)("RearmTime", r.RearmTime)("AlarmTime", r.AlarmTime);
}
void Fields(TJsonFields& f, TAnalyticsQuorvaneRules& r) {
  f("AbandonedObjectsRule", r.AbandonedObjectsRule)("RemovedObjectsRule", r.RemovedObjectsRule);
}
void Fields(TJsonFields& f, TAnalyticsQuorvaneZone& r) {
  f("ID", r.ID)("Name", r.Name)("Color", r.Color)("Points", r.Points)("Rules", r.Rules)("XWidthRef", r.XWidthRef)(
      "YHeightRef", r.YHeightRef);
}
void Fields(TJsonFields& f, TAnalyticsQuorvaneZones& r) { f("Zones", r.Zones); }
void Fields(TJsonFields& f, TAnalyticsConfigurationDataQuorvane& r) { f("FaceDetect", r.FaceDetect)("Zones", r.Zones); }

void Fields(TJsonFields& f, TAnalyticsVCAFeatures& r) {
  f("ObjectTracking", r.ObjectTracking)("AbRmObjects", r.AbRmObjects)("CountingLine", r.CountingLine)(
      "CameraShakeCancellation", r.CameraShakeCancellation);
}
void Fields(TJsonFields& f, TAnalyticsVCATracker& r) {
  f("MinimumObjectSize", r.MinimumObjectSize)("ObjectHoldOnTime", r.ObjectHoldOnTime)("DetectionPoint",
                                                                                        r.DetectionPoint);
}
void Fields(TJsonFields& f, TAnalyticsVCAEvents& r) { f("RetriggerTime", r.RetriggerTime); }
void Fields(TJsonFields& f, TAnalyticsVCAAdvanced& r) {
  f("Features", r.Features)("Tracker", r.Tracker)("Events", r.Events);
}
void Fields(TJsonFields& f, TAnalyticsVCATamper& r) {
  f("Active", r.Active)("RearmTime", r.RearmTime)("TamperTime", r.TamperTime)("TamperAreaPercent",
                                                                              r.TamperAreaPercent)(
      "ChangeLights", r.ChangeLights);
}
void Fields(TJsonFields& f, TAnalyticsVCACalibration& r) {
  f("Height", r.Height)("Tilt", r.Tilt)("Pan", r.Pan)("Roll", r.Roll)("FOV", r.FOV)("HeightUnits", r.HeightUnits)(
      "SpeedUnits", r.SpeedUnits);
}
// What each rule adds to the Active and RearmTime that all rules share.
template <TAnalyticsVCARuleType Kind>
void OwnFields(TJsonFields&, TAnalyticsVCAPlainRule<Kind>&) {}
void OwnFields(TJsonFields& f, TAnalyticsVCARuleStopped& r) { f("StoppedTime", r.StoppedTime); }
void OwnFields(TJsonFields& f, TAnalyticsVCARuleDirectionFilter& r) {
  f("Direction", r.Direction)("AcceptanceAngle", r.AcceptanceAngle);
}
void OwnFields(TJsonFields& f, TAnalyticsVCARuleSpeedFilter& r) {
  f("LowerBound", r.LowerBound)("UpperBound", r.UpperBound);
}
void OwnFields(TJsonFields& f, TAnalyticsVCARuleLoitering& r) { f("LoiteringTime", r.LoiteringTime); }
void OwnFields(TJsonFields& f, TAnalyticsVCARuleTailgating& r) { f("Trigger", r.Trigger)("Threshold", r.Threshold); }
void OwnFields(TJsonFields& f, TAnalyticsVCARuleAbandonedObjects& r) { f("AbandonedTime", r.AbandonedTime); }
void OwnFields(TJsonFields& f, TAnalyticsVCARuleRemovedObjects& r) { f("RemovedTime", r.RemovedTime); }
// Each VCA rule reads the shared Active and RearmTime, then its OwnFields overload. The rules of
// type TAnalyticsVCAPlainRule<Kind> match the empty template and add nothing. Where a non-template
// Fields, such as the counting-line one, also matches, the language prefers it, and it reads only
// what it lists.
template <class Rule>
  requires std::is_base_of_v<TAnalyticsVCARule, Rule>
void Fields(TJsonFields& f, Rule& r) {
  f("Active", r.Active)("RearmTime", r.RearmTime);
  OwnFields(f, r);
}
void Fields(TJsonFields& f, TAnalyticsVCARuleCountingLine& r) {
  f("DirectionA", r.DirectionA)("DirectionB", r.DirectionB)("UseCalibration", r.UseCalibration)("Width", r.Width)(
      "ShadowFilter", r.ShadowFilter);
}
void Fields(TJsonFields& f, TAnalyticsVCARules& r) {
  f("Presence", r.Presence)("Enter", r.Enter)("Exit", r.Exit)("Appear", r.Appear)("Disappear", r.Disappear)(
      "Stopped", r.Stopped)("DirectionFilter", r.DirectionFilter)("SpeedFilter", r.SpeedFilter)(
      "Loitering", r.Loitering)("Tailgating", r.Tailgating)("CountingLine", r.CountingLine)(
      "AbandonedObjects", r.AbandonedObjects)("RemovedObjects", r.RemovedObjects);
}
void Fields(TJsonFields& f, TAnalyticsVCAObjectsClass& r) { f("Logic", r.Logic)("TrackObjs", r.TrackObjs); }
void Fields(TJsonFields& f, TAnalyticsVCAZone& r) {
  f("ID", r.ID)("Name", r.Name)("Color", r.Color)("ZoneType", r.ZoneType)("ZoneStyle", r.ZoneStyle)(
      "Points", r.Points)("Rules", r.Rules)("ClassObject", r.ClassObject)("XWidthRef", r.XWidthRef)(
      "YHeightRef", r.YHeightRef);
}
void Fields(TJsonFields& f, TAnalyticsVCAZones& r) { f("Zones", r.Zones); }
void Fields(TJsonFields& f, TAnalyticsVCASubCounter& r) { f("ZoneID", r.ZoneID)("RuleType", r.RuleType); }
void Fields(TJsonFields& f, TAnalyticsVCASubCounters& r) { f("SubCounters", r.SubCounters); }
void Fields(TJsonFields& f, TAnalyticsVCACounter& r) {
  f("ID", r.ID)("Description", r.Description)("Color", r.Color)("Position", r.Position)("XWidthRef", r.XWidthRef)(
      "YHeightRef", r.YHeightRef)("SubCountersIncrement", r.SubCountersIncrement)(
      "SubCountersDecrement", r.SubCountersDecrement)("SubCountersInstant", r.SubCountersInstant);
}
void Fields(TJsonFields& f, TAnalyticsVCACounters& r) { f("Counters", r.Counters); }
void Fields(TJsonFields& f, TAnalyticsVCASpeed& r) { f("SpeedLo", r.SpeedLo)("SpeedUp", r.SpeedUp); }
void Fields(TJsonFields& f, TAnalyticsVCAArea& r) { f("AreaLo", r.AreaLo)("AreaUp", r.AreaUp); }
void Fields(TJsonFields& f, TAnalyticsVCAClassObject& r) {
  f("Enable", r.Enable)("Name", r.Name)("ClsObjectId", r.ClsObjectId)("AreaSetting", r.AreaSetting)(
      "SpeedSetting", r.SpeedSetting);
}
void Fields(TJsonFields& f, TAnalyticsVCAClassObjects& r) { f("ClassObjects", r.ClassObjects); }
void Fields(TJsonFields& f, TAnalyticsConfigurationDataVCA& r) {
  f("Advanced", r.Advanced)("Tamper", r.Tamper)("CameraCalibration", r.CameraCalibration)("Zones", r.Zones)(
      "Counters", r.Counters)("ClassObjects", r.ClassObjects);
}

// A record: the fields the object names, over the values the record holds already.
template <class T>
void Read(const json& j, const std::string& path, T& value) {
  // Any field may be omitted. Fields must come before Done, for the reason given at Done.
  TJsonFields f(j, path);
  Fields(f, value);
  f.Done();
}

// SetDefaults runs before the document is read, so every omitted field keeps its default. A null
// document (blank text or the literal null) gives the defaults alone. The record is returned
// through its base-class pointer.
template <class Configuration>
std::unique_ptr<TAnalyticsEngineConfigurationData> Build(const json& document) {
  auto configuration = std::make_unique<Configuration>();
  configuration->Data.SetDefaults();
  if (!document.is_null()) Read(document, "", configuration->Data);
  return configuration;
}

}  // namespace

std::unique_ptr<TAnalyticsEngineConfigurationData> EngineConfigurationFromJson(TPeerEngine Engine,
                                                                               std::string_view Text,
                                                                               int32_t Width, int32_t Height,
                                                                               std::string& Error) {
  try {
    // Empty or whitespace-only text becomes JSON null instead of a parse error. Any other text
    // goes to json::parse, which throws a json::exception on bad syntax.
    const json document = Text.find_first_not_of(" \t\r\n") == std::string_view::npos ? json() : json::parse(Text);
    // Any engine other than VCA gets the Quorvane record.
    std::unique_ptr<TAnalyticsEngineConfigurationData> configuration =
        Engine == TPeerEngine::VCA ? Build<TAnalyticsEngineConfigurationDataVCA>(document)
                                   : Build<TAnalyticsEngineConfigurationDataQuorvane>(document);
    // The analysis size is set after the document is read, so nothing in the file can override it.
    configuration->Width = Width;
    configuration->Height = Height;
    return configuration;
  } catch (const json::exception& e) {
    Error = std::string("the configuration is not JSON: ") + e.what();
  } catch (const EJsonRecord& e) {
    Error = e.what();
  }
  // Reached only through one of the catches, with Error already set.
  return nullptr;
}

std::unique_ptr<TAnalyticsEngineConfigurationData> LoadEngineConfiguration(const TPeerOptions& Options,
                                                                           std::string& Error) {
  std::string text;
  // With no --config file, text stays empty and the engine's defaults are used.
  if (!Options.ConfigFile.empty() && !ReadPeerFile(Options.ConfigFile, Options.ConfigFile, text, Error)) {
    return nullptr;
  }
  auto configuration = EngineConfigurationFromJson(Options.Engine, text, Options.Width, Options.Height, Error);
  if (!configuration) Error = Options.ConfigFile + ": " + Error;
  return configuration;
}

}  // namespace ostravix::peer
