/*
 * Declares a layout for each of the thirteen rule kinds and for the rule set, and derives every
 * rule's Serialize, Deserialize and SetDefaults from them. Twelve layouts come from RuleLayout,
 * which places a rule's own keys between the shared activity keys and the event actions; the
 * counting line has a layout of its own. The five rules without fields of their own share one
 * class template, whose members are defined and explicitly instantiated here.
 */
#include "server/configuration/analytics_vca_rules.h"

#include "server/configuration/configuration_layout.h"

namespace ostravix {

using namespace configuration_layout;

namespace {

// Every rule but the counting line: "ACT", "RTM", its own keys, "EAC".
template <class R, class... Own>
constexpr auto RuleLayout(Own... own) {
  // The shared entries name members of TAnalyticsVCARule, so those entries are typed on the base.
  // They still work on R because the layout hands each entry an R, which binds to a base
  // reference. Putting Actions last makes "EAC" the final key these rules write.
  return Layout<R>(
      Key("ACT", &TAnalyticsVCARule::Active, false),
      Key("RTM", &TAnalyticsVCARule::RearmTime, 0),
      own...,
      Actions(&TAnalyticsVCARule::EventActions));
}

// One layout object per kind; all five hold the same three shared entries and nothing else.
template <TAnalyticsVCARuleType Kind>
constexpr auto kPlainRule = RuleLayout<TAnalyticsVCAPlainRule<Kind>>();

using Stopped = TAnalyticsVCARuleStopped;
constexpr auto kStopped = RuleLayout<Stopped>(
    Key("STM", &Stopped::StoppedTime, 5));

using DirectionFilter = TAnalyticsVCARuleDirectionFilter;
constexpr auto kDirectionFilter = RuleLayout<DirectionFilter>(
    Key("DTN", &DirectionFilter::Direction, 90),
    Key("AGL", &DirectionFilter::AcceptanceAngle, 180));

using SpeedFilter = TAnalyticsVCARuleSpeedFilter;
constexpr auto kSpeedFilter = RuleLayout<SpeedFilter>(
    Key("LBD", &SpeedFilter::LowerBound, 0),
    Key("UBD", &SpeedFilter::UpperBound, 200));

using Loitering = TAnalyticsVCARuleLoitering;
constexpr auto kLoitering = RuleLayout<Loitering>(
    Key("LTT", &Loitering::LoiteringTime, 20));

using Tailgating = TAnalyticsVCARuleTailgating;
constexpr auto kTailgating = RuleLayout<Tailgating>(
    Key("TRG", &Tailgating::Trigger, vttTracker),
    Key("THR", &Tailgating::Threshold, 5));

using AbandonedObjects = TAnalyticsVCARuleAbandonedObjects;
constexpr auto kAbandonedObjects = RuleLayout<AbandonedObjects>(
    Key("ATM", &AbandonedObjects::AbandonedTime, 20));

using RemovedObjects = TAnalyticsVCARuleRemovedObjects;
constexpr auto kRemovedObjects = RuleLayout<RemovedObjects>(
    Key("RMT", &RemovedObjects::RemovedTime, 20));

using CountingLine = TAnalyticsVCARuleCountingLine;
constexpr auto kCountingLine = Layout<CountingLine>(
    Key("DRA", &CountingLine::DirectionA, false),
    Key("DRB", &CountingLine::DirectionB, false),
    Key("UCB", &CountingLine::UseCalibration, true),
    Key("WID", &CountingLine::Width, 6.1),
    Key("SHW", &CountingLine::ShadowFilter, false));

using Rules = TAnalyticsVCARules;
// Rules are read in this order, and the read stops at the first nested block that fails. A broken
// "STP" block therefore leaves DirectionFilter through RemovedObjects at the defaults Reset gave
// them, and the whole read answers False.
constexpr auto kRules = Layout<Rules>(
    Nested("PSC", &Rules::Presence),
    Nested("ETR", &Rules::Enter),
    Nested("EXT", &Rules::Exit),
    Nested("APP", &Rules::Appear),
    Nested("DPP", &Rules::Disappear),
    Nested("STP", &Rules::Stopped),
    Nested("DFT", &Rules::DirectionFilter),
    Nested("SFT", &Rules::SpeedFilter),
    Nested("LTR", &Rules::Loitering),
    Nested("TLG", &Rules::Tailgating),
    Nested("CTL", &Rules::CountingLine),
    Nested("ABO", &Rules::AbandonedObjects),
    Nested("RMO", &Rules::RemovedObjects));

}  // namespace

template <TAnalyticsVCARuleType Kind>
TBytes TAnalyticsVCAPlainRule<Kind>::Serialize() const {
  return kPlainRule<Kind>.Write(*this);
}

template <TAnalyticsVCARuleType Kind>
bool TAnalyticsVCAPlainRule<Kind>::Deserialize(std::span<const uint8_t> Data) {
  return kPlainRule<Kind>.Read(*this, Data);
}

template <TAnalyticsVCARuleType Kind>
void TAnalyticsVCAPlainRule<Kind>::SetDefaults() {
  kPlainRule<Kind>.Reset(*this);
}

// These are needed because the member definitions live only in this file while the header declares
// these instantiations extern. Without one of them, other files using that rule fail to link.
template struct TAnalyticsVCAPlainRule<vcrPresence>;
template struct TAnalyticsVCAPlainRule<vcrEnter>;
template struct TAnalyticsVCAPlainRule<vcrExit>;
template struct TAnalyticsVCAPlainRule<vcrAppear>;
template struct TAnalyticsVCAPlainRule<vcrDisappear>;

QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleStopped, kStopped)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleDirectionFilter, kDirectionFilter)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleSpeedFilter, kSpeedFilter)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleLoitering, kLoitering)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleTailgating, kTailgating)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleAbandonedObjects, kAbandonedObjects)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleRemovedObjects, kRemovedObjects)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARuleCountingLine, kCountingLine)
QRV_CONFIGURATION_RECORD(TAnalyticsVCARules, kRules)

}  // namespace ostravix
