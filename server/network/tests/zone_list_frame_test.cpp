/*
 * Checks TZoneListFrame's cache against a frame built fresh each time. Content equal to the last
 * list, even in a separate list object, must return the very same stored bytes. Any change to a
 * sent field, to the zone count, to the picture size or to the session name must give a frame
 * equal to a fresh build. Each change case starts its own TZoneListFrame, primed with the sample
 * list under "Camera 1".
 */
#include "server/network/zone_list_frame.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/tests/analytics_samples.h"

namespace ostravix {
namespace {

// The reference encoding, built without any cache, that FrameOf must match byte for byte.
TBytes BuiltAnew(const String& Name, const TAnalyticsZoneList& List) {
  TCommCommandAnalyticsZoneList command(Name, List);
  return EncodeCommandFrame(command);
}

TEST(ZoneListFrame, TheSameListAgainGivesTheFrameBuiltBefore) {
  TZoneListFrame zones;
  const auto list = SampleZones();
  const TBytes* first = &zones.FrameOf("Camera 1", *list);
  EXPECT_EQ(*first, BuiltAnew("Camera 1", *list));
  const auto same = SampleZones();  // another list with the same content
  // Comparing addresses shows that the second call returned the stored frame rather than encoding
  // again.
  EXPECT_EQ(&zones.FrameOf("Camera 1", *same), first);
  EXPECT_EQ(zones.FrameOf("Camera 1", *same), BuiltAnew("Camera 1", *same));
}

// Whatever the list's block holds, or the session's name, a change gives a new frame.
TEST(ZoneListFrame, AChangedListOrNameGivesItsOwnFrame) {
  // Each change alters one thing that FrameOf compares. If any of them were left out of the
  // comparison, the primed "Camera 1" frame would come back and the first expectation below would
  // fail.
  const std::pair<const char*, std::function<void(String&, TAnalyticsZoneList&)>> changes[] = {
      {"a point moved", [](String&, TAnalyticsZoneList& l) { l[0]->Position[1].X = 101; }},
      {"a zone renamed", [](String&, TAnalyticsZoneList& l) { l[0]->Name = "Porta"; }},
      {"a colour", [](String&, TAnalyticsZoneList& l) { l[0]->Color ^= 1; }},
      {"a style", [](String&, TAnalyticsZoneList& l) { l[0]->ZoneStyle = azsNotDefined; }},
      {"an ID", [](String&, TAnalyticsZoneList& l) { l[0]->ID += 1; }},
      {"the picture size", [](String&, TAnalyticsZoneList& l) { l.Height = 288; }},
      {"a zone more", [](String&, TAnalyticsZoneList& l) { l.Add(std::make_unique<TAnalyticsZone>(*l[0])); }},
      {"no zone", [](String&, TAnalyticsZoneList& l) { l.Clear(); }},
      {"another session", [](String& name, TAnalyticsZoneList&) { name = "Camera 2"; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    TZoneListFrame zones;
    const auto before = SampleZones();
    (void)zones.FrameOf("Camera 1", *before);
    String name = "Camera 1";
    auto after = SampleZones();
    change(name, *after);
    EXPECT_EQ(zones.FrameOf(name, *after), BuiltAnew(name, *after));
    // Confirms that each change really alters the encoding, so the expectation above cannot pass
    // on a stale frame.
    EXPECT_NE(zones.FrameOf(name, *after), BuiltAnew("Camera 1", *before));
  }
}

}  // namespace
}  // namespace ostravix
