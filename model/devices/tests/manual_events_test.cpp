/*
 * Checks ReadManualEvents against a table of texts. Each case starts from an array holding one
 * stale event and states both the answer and the whole array left behind. The cases show that the
 * array is sized by the CO count and filled event by event from the EVn items. A later failing
 * event leaves it partly filled, and a compressed text is inflated from Base64 first.
 */
#include "model/devices/manual_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/base64.h"
#include "core/base/compression.h"
#include "core/base/legacy_numbers.h"
#include "model/events/tests/action_blocks.h"

namespace ostravix {
namespace {

// Count 2. EV1 names Door, with a description and an AC whose AR lists group ops and user joe. EV2
// only names Portão.
constexpr const char* kTwoEvents =
    "4-CO:259-EV1:7-NO:Door13-DE:Front door27-AC:21-AR:7-UGR:ops7-USR:joe15-EV2:9-NO:Portão";

// What the old text of kTwoEvents' first event converts to.
TEventActions OpsAndJoe() {
  TEventActions set;
  set.SetActions({});
  set.Receivers = {"ops", "joe"};
  return set;
}

// What an event without "EA" and "AC" reads: the converter's empty list.
TEventActions NoActions() {
  TEventActions set;
  set.SetActions({});
  return set;
}

// The actions an "EA" item carries, as the block it holds in Base64.
TEventActions ActionsFromEA() {
  TEventActions set;
  set.SetActions(TEventActionRecordArray{{eaSendMessage, TEventActionSendMessageData{"hi"}.Serialize(), {}}});
  set.Receivers = {"sec", "ana"};
  return set;
}

TEST(ManualEventsTest, ReaderTable) {
  const TManualEvent door{"Door", "Front door", OpsAndJoe()};
  const TEventActions none = NoActions();
  const TManualEvent portao{"Portão", "", none};
  struct Case {
    const char* name;
    String text;
    bool compressed;
    bool reads;
    std::vector<TManualEvent> events;
  };
  // A failing case still leaves the array sized by CO, with the events read before the failure
  // filled and the rest default: CO:5 with only EV1 and EV2 gives A, B and three empty events.
  const Case cases[] = {
      {"a blank name fails at once", "4-CO:212-EV1:6-NO:   13-EV2:7-NO:Gate", false, false,
       {{"   ", "", none}, {}}},
      {"an empty text", "", false, true, {}},
      {"no CO", Pack({"EV1:" + Pack({"NO:Door"})}), false, true, {}},
      {"two events", kTwoEvents, false, true, {door, portao}},
      {"two events compressed", CompressTextToBase64(kTwoEvents), true, true, {door, portao}},
      {"EA wins over AC",
       Pack({"CO:1", "EV1:" + Pack({"NO:Door", "EA:" + BytesToBase64(ActionsFromEA().Serialize()),
                                    "AC:" + Pack({"AR:" + Pack({"UGR:ops"})})})}),
       false, true, {{"Door", "", ActionsFromEA()}}},
      {"a negative count", Pack({"CO:-1", "EV1:" + Pack({"NO:Door"})}), false, false, {}},
      {"a count far past the ceiling", Pack({"CO:2000000000"}), false, false, {}},
      {"a count one past the ceiling", Pack({"CO:" + std::to_string(kMaxLegacyListCount + 1)}), false, false, {}},
      {"missing events leave the rest fresh", Pack({"CO:5", "EV1:" + Pack({"NO:A"}), "EV2:" + Pack({"NO:B"})}), false,
       false, {{"A", "", none}, {"B", "", none}, {}, {}, {}}},
      {"an AC the converter refuses fails the event",
       Pack({"CO:2", "EV1:" + Pack({"NO:Door", "AC:" + RefusedOldActionText()}), "EV2:" + Pack({"NO:Gate"})}), false, false,
       {{"Door", "", {}}, {}}},
      {"a compressed text that does not inflate holds no events", "not base64!", true, true, {}},
      {"EV10 never answers for EV1", Pack({"CO:1", "EV10:" + Pack({"NO:Door"})}), false, false, {{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stale entry is expected gone in every case, failing or not, so the reader always
    // replaces the whole array.
    TManualEventArray events = {{"stale", "stale", ActionsFromEA()}};
    EXPECT_EQ(ReadManualEvents(c.text, events, c.compressed), c.reads);
    EXPECT_EQ(events, c.events);
  }
}

}  // namespace
}  // namespace ostravix
