/*
 * Checks TPackedZoneList, which compresses a zone list and hands back the bytes it kept while each
 * later list serializes the same way. The first test shows that the packed bytes equal
 * CompressBytes of the list's block, and that a zone-list command built from them encodes to the
 * same frame as one built from the list. The second test changes one field at a time and expects
 * fresh bytes for the changed list, then again for the original.
 */
#include "server/commands/packed_zone_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/base/compression.h"
#include "core/protocol/command_frame.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/tests/analytics_samples.h"

namespace ostravix {
namespace {

TEST(PackedZoneListTest, TheSameListIsCompressedOnceAndSentAsItWouldBe) {
  TPackedZoneList packer;
  const auto zones = SampleZones();
  const TBytes& packed = packer.Pack(*zones);
  EXPECT_EQ(packed, CompressBytes(zones->Serialize()));
  TCommCommandAnalyticsZoneList fromList("Cam1", *zones);
  TCommCommandAnalyticsZoneList fromPacked("Cam1", packed);
  EXPECT_EQ(EncodeCommandFrame(fromPacked), EncodeCommandFrame(fromList));

  // Another list alike, as the engine reports it with the next frame: the same bytes, kept.
  const uint8_t* kept = packed.data();
  // Comparing data() pointers shows that the kept buffer itself is returned, not an equal
  // recompressed copy.
  EXPECT_EQ(packer.Pack(*SampleZones()).data(), kept);
}

TEST(PackedZoneListTest, AnyChangeToTheListIsCompressedAnew) {
  const std::function<void(TAnalyticsZoneList&)> changes[] = {
      [](TAnalyticsZoneList& l) { l.Width += 1; },
      [](TAnalyticsZoneList& l) { l.Height += 1; },
      [](TAnalyticsZoneList& l) { l[0]->ID += 1; },
      [](TAnalyticsZoneList& l) { l[0]->Name += "x"; },
      [](TAnalyticsZoneList& l) { l[0]->Color += 1; },
      [](TAnalyticsZoneList& l) { l[0]->ZoneStyle = azsTripwire; },
      [](TAnalyticsZoneList& l) { l[l.Count() - 1]->Position.back().X += 1; },
      [](TAnalyticsZoneList& l) { l[0]->Position.push_back({1, 1}); },
      [](TAnalyticsZoneList& l) { l.Clear(); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    TPackedZoneList packer;
    packer.Pack(*SampleZones());
    const auto changed = SampleZones();
    changes[i](*changed);
    EXPECT_EQ(packer.Pack(*changed), CompressBytes(changed->Serialize())) << "change " << i;
    // Packing the original list again after a change must compress anew, so the kept bytes follow
    // the last list packed and not the first.
    EXPECT_EQ(packer.Pack(*SampleZones()), CompressBytes(SampleZones()->Serialize())) << "change " << i;
  }
}

}  // namespace
}  // namespace ostravix
