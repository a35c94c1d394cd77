// Placeholder bodies until the records' layouts land.
#include "server/configuration/analytics_quorvane_configuration.h"
#include "server/configuration/analytics_vca_configuration.h"

namespace ostravix {

// Every Serialize in this group returns an empty TBytes, so a record written through it yields a
// zero-length block whatever its fields hold, and a caller embedding that block as a Bytes
// parameter sends no content.
TBytes TQuorvaneAnalyticsSizeObjects::Serialize() const { return {}; }
// Every Deserialize here ignores its input and returns false. A caller checking the result sees a
// failed read for every span, empty or not, and the record keeps the field values it had before
// the call.
bool TQuorvaneAnalyticsSizeObjects::Deserialize(std::span<const uint8_t>) { return false; }
// Every SetDefaults here has an empty body, so fields keep whatever they already held and a
// record's only defaults are those from its own member initializers.
void TQuorvaneAnalyticsSizeObjects::SetDefaults() {}
TBytes TAnalyticsQuorvaneRuleAbandonedObjects::Serialize() const { return {}; }
bool TAnalyticsQuorvaneRuleAbandonedObjects::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsQuorvaneRuleAbandonedObjects::SetDefaults() {}
TBytes TAnalyticsQuorvaneRuleRemovedObjects::Serialize() const { return {}; }
bool TAnalyticsQuorvaneRuleRemovedObjects::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsQuorvaneRuleRemovedObjects::SetDefaults() {}
TBytes TAnalyticsQuorvaneRules::Serialize() const { return {}; }
bool TAnalyticsQuorvaneRules::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsQuorvaneRules::SetDefaults() {}
TBytes TAnalyticsQuorvaneZone::Serialize() const { return {}; }
bool TAnalyticsQuorvaneZone::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsQuorvaneZone::SetDefaults() {}
TBytes TAnalyticsQuorvaneZones::Serialize() const { return {}; }
bool TAnalyticsQuorvaneZones::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsQuorvaneZones::SetDefaults() {}
TBytes TAnalyticsQuorvaneFaceDetect::Serialize() const { return {}; }
bool TAnalyticsQuorvaneFaceDetect::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsQuorvaneFaceDetect::SetDefaults() {}
// The top-level Quorvane configuration record has the same three bodies. Serializing it gives an
// empty block even when its fields are filled, and reading it back fails for any input.
TBytes TAnalyticsConfigurationDataQuorvane::Serialize() const { return {}; }
bool TAnalyticsConfigurationDataQuorvane::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsConfigurationDataQuorvane::SetDefaults() {}
TBytes TAnalyticsVCASpeed::Serialize() const { return {}; }
bool TAnalyticsVCASpeed::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCASpeed::SetDefaults() {}
TBytes TAnalyticsVCAArea::Serialize() const { return {}; }
bool TAnalyticsVCAArea::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAArea::SetDefaults() {}
TBytes TAnalyticsVCAClassObject::Serialize() const { return {}; }
bool TAnalyticsVCAClassObject::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAClassObject::SetDefaults() {}
TBytes TAnalyticsVCAClassObjects::Serialize() const { return {}; }
bool TAnalyticsVCAClassObjects::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAClassObjects::SetDefaults() {}
TBytes TAnalyticsVCAFeatures::Serialize() const { return {}; }
bool TAnalyticsVCAFeatures::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAFeatures::SetDefaults() {}
TBytes TAnalyticsVCATracker::Serialize() const { return {}; }
bool TAnalyticsVCATracker::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCATracker::SetDefaults() {}
TBytes TAnalyticsVCAEvents::Serialize() const { return {}; }
bool TAnalyticsVCAEvents::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAEvents::SetDefaults() {}
TBytes TAnalyticsVCAAdvanced::Serialize() const { return {}; }
bool TAnalyticsVCAAdvanced::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAAdvanced::SetDefaults() {}
TBytes TAnalyticsVCATamper::Serialize() const { return {}; }
bool TAnalyticsVCATamper::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCATamper::SetDefaults() {}
TBytes TAnalyticsVCACalibration::Serialize() const { return {}; }
bool TAnalyticsVCACalibration::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCACalibration::SetDefaults() {}
// The top-level VCA configuration record behaves the same way: its Serialize output is empty and
// its Deserialize rejects every span, whatever its member records contain.
TBytes TAnalyticsConfigurationDataVCA::Serialize() const { return {}; }
bool TAnalyticsConfigurationDataVCA::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsConfigurationDataVCA::SetDefaults() {}
TBytes TAnalyticsVCASubCounter::Serialize() const { return {}; }
bool TAnalyticsVCASubCounter::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCASubCounter::SetDefaults() {}
TBytes TAnalyticsVCASubCounters::Serialize() const { return {}; }
bool TAnalyticsVCASubCounters::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCASubCounters::SetDefaults() {}
TBytes TAnalyticsVCACounter::Serialize() const { return {}; }
bool TAnalyticsVCACounter::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCACounter::SetDefaults() {}
TBytes TAnalyticsVCACounters::Serialize() const { return {}; }
bool TAnalyticsVCACounters::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCACounters::SetDefaults() {}
TBytes TAnalyticsVCARuleStopped::Serialize() const { return {}; }
bool TAnalyticsVCARuleStopped::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleStopped::SetDefaults() {}
TBytes TAnalyticsVCARuleDirectionFilter::Serialize() const { return {}; }
bool TAnalyticsVCARuleDirectionFilter::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleDirectionFilter::SetDefaults() {}
TBytes TAnalyticsVCARuleSpeedFilter::Serialize() const { return {}; }
bool TAnalyticsVCARuleSpeedFilter::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleSpeedFilter::SetDefaults() {}
TBytes TAnalyticsVCARuleLoitering::Serialize() const { return {}; }
bool TAnalyticsVCARuleLoitering::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleLoitering::SetDefaults() {}
TBytes TAnalyticsVCARuleTailgating::Serialize() const { return {}; }
bool TAnalyticsVCARuleTailgating::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleTailgating::SetDefaults() {}
TBytes TAnalyticsVCARuleAbandonedObjects::Serialize() const { return {}; }
bool TAnalyticsVCARuleAbandonedObjects::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleAbandonedObjects::SetDefaults() {}
TBytes TAnalyticsVCARuleRemovedObjects::Serialize() const { return {}; }
bool TAnalyticsVCARuleRemovedObjects::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleRemovedObjects::SetDefaults() {}
TBytes TAnalyticsVCARuleCountingLine::Serialize() const { return {}; }
bool TAnalyticsVCARuleCountingLine::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARuleCountingLine::SetDefaults() {}
// The VCA rule-set record, like each rule type above it, writes nothing and rejects every input,
// so no rule data passes through it in either direction.
TBytes TAnalyticsVCARules::Serialize() const { return {}; }
bool TAnalyticsVCARules::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCARules::SetDefaults() {}
TBytes TAnalyticsVCAObjectsClass::Serialize() const { return {}; }
bool TAnalyticsVCAObjectsClass::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAObjectsClass::SetDefaults() {}
TBytes TAnalyticsVCAZone::Serialize() const { return {}; }
bool TAnalyticsVCAZone::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAZone::SetDefaults() {}
TBytes TAnalyticsVCAZones::Serialize() const { return {}; }
bool TAnalyticsVCAZones::Deserialize(std::span<const uint8_t>) { return false; }
void TAnalyticsVCAZones::SetDefaults() {}
// These template members are defined in this source file rather than in a header. Other
// translation units can link against them only for the rule kinds explicitly instantiated below;
// any other TAnalyticsVCARuleType value used elsewhere leaves these members undefined at link
// time.
template <TAnalyticsVCARuleType K> TBytes TAnalyticsVCAPlainRule<K>::Serialize() const { return {}; }
template <TAnalyticsVCARuleType K> bool TAnalyticsVCAPlainRule<K>::Deserialize(std::span<const uint8_t>) { return false; }
template <TAnalyticsVCARuleType K> void TAnalyticsVCAPlainRule<K>::SetDefaults() {}
// Explicitly instantiating the class template emits every member already defined above for
// vcrPresence and the four kinds that follow. A new plain rule kind needs a matching line here.
template struct TAnalyticsVCAPlainRule<vcrPresence>;
template struct TAnalyticsVCAPlainRule<vcrEnter>;
template struct TAnalyticsVCAPlainRule<vcrExit>;
template struct TAnalyticsVCAPlainRule<vcrAppear>;
template struct TAnalyticsVCAPlainRule<vcrDisappear>;
// Returns kAnalyticsNoColor for every TAnalyticsColor argument, so all colors map to the same
// result.
int32_t AnalyticsColorToColor(TAnalyticsColor) { return kAnalyticsNoColor; }
// Returns the pointer it was given and writes nothing through it. A null Zone comes back null, and
// a caller chaining on the result sees the zone exactly as it passed it.
TAnalyticsZone* TAnalyticsVCAZone::SaveToAnalyticsZone(TAnalyticsZone* Zone) const { return Zone; }
// The Quorvane zone has the same behavior: the target is returned unmodified.
TAnalyticsZone* TAnalyticsQuorvaneZone::SaveToAnalyticsZone(TAnalyticsZone* Zone) const { return Zone; }
// Returns -1 for every ID, so any lookup through this record yields no counter position.
int32_t TAnalyticsVCACounters::Locate(int32_t) const { return -1; }

}  // namespace ostravix
