/*
 * Checks the camera connection record on the wire: the keys and types the writer sends, an exact
 * round trip, and how a read treats missing or mistyped keys. Sentinels fills every field with
 * values the sent record does not use, so after a read each field shows whether the read set it.
 * EditBlock rewrites a serialized block, dropping keys or appending replacements, so each case
 * feeds the reader an otherwise genuine block. The cases show fields being set in key order, with
 * the read stopping at a required key of the wrong type and leaving later fields at their
 * sentinels.
 */
#include "model/cameras/camera_connection_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "core/serialization/record_serialization.h"
#include "model/cameras/tests/camera_blocks.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

TCameraConnectionData SentRecord() {
  // Every field gets a non-default value: an accented name, a password containing a colon, a
  // Timeout near the top of the unsigned range that must survive as a Cardinal, and a negative
  // scale minimum.
  TCameraConnectionData d;
  d.Name = "Portão";
  d.Model = "M1";
  d.Firmware = "F2";
  d.VideoPort = 554;
  d.Address = "cam.local";
  d.Port = 8080;
  d.UseSSL = true;
  d.User = "admin";
  d.Password = "pa:ss";
  d.Fingerprint = {0xde, 0xad};
  d.Timeout = 0xFFFFFFF0u;
  d.Transport = ttTCP;
  d.Profile.Name = "Rec";
  d.Profile.Description = "desc";
  d.Profile.Video = {vcH265, "4-RES:"};
  d.Profile.Audio.Activate = true;
  d.UseRelay = true;
  d.UseRelayMulticast = true;
  d.PTZ.Activate = true;
  d.PTZ.PTZType = ptzAnalog;
  d.PTZ.Home = 3;
  d.PTZ.Lock.UnlockTime = 77;
  d.PTZ.Patrol.Schedule = {1, 2};
  d.PTZ.Joystick.PanScale = {-10, 10};
  d.AnalyticsCameraID = "a-1";
  d.AnalyticsProcessType = 2;
  d.LPRCameraID = "l-1";
  d.LPRProcessType = 3;
  return d;
}

// Every field other than the sent record's, to show which fields a read set.
TCameraConnectionData Sentinels() {
  TCameraConnectionData d;
  // All the text fields share "old", and the integers share -9, so any field the read did not
  // reach keeps that value.
  d.Name = d.Model = d.Firmware = d.Address = d.User = d.Password = "old";
  d.VideoPort = d.Port = -9;
  d.UseSSL = false;
  d.Fingerprint = {0};
  d.Timeout = 9;
  d.Transport = ttUDP;
  d.Profile.Name = "old";
  d.UseRelay = d.UseRelayMulticast = false;
  d.PTZ.Home = 99;
  d.PTZ.Joystick.TiltScale = {-8, 8};
  d.AnalyticsCameraID = d.LPRCameraID = "old";
  d.AnalyticsProcessType = d.LPRProcessType = -9;
  return d;
}

// base's entries but those drop names, then extra's entries: the wire layout walked byte by
// byte (version, count, then name length, name, type, value length, value).
TBytes EditBlock(const TBytes& base, const std::function<bool(std::string_view)>& drop, const TBytes& extra = {}) {
  // Entries start at offset 5, after the header. Each entry is copied whole: the name length byte,
  // the name, a type byte, a four-byte little-endian value length, and the value. For a
  // three-letter name such as "LPT", lengthAt is pos + 5.
  auto entries = [](const TBytes& block, const std::function<bool(std::string_view)>& skip, TBytes& out) {
    int kept = 0;
    for (size_t pos = 5; pos < block.size();) {
      const size_t nameLength = block[pos];
      const std::string_view name(reinterpret_cast<const char*>(&block[pos + 1]), nameLength);
      const size_t lengthAt = pos + 2 + nameLength;
      const size_t valueLength = block[lengthAt] | block[lengthAt + 1] << 8 | block[lengthAt + 2] << 16 |
                                 static_cast<size_t>(block[lengthAt + 3]) << 24;
      const size_t end = lengthAt + 4 + valueLength;
      if (!skip(name)) {
        out.insert(out.end(), block.begin() + static_cast<ptrdiff_t>(pos), block.begin() + static_cast<ptrdiff_t>(end));
        ++kept;
      }
      pos = end;
    }
    return kept;
  };
  TBytes body;
  int count = entries(base, drop, body);
  if (!extra.empty()) count += entries(extra, [](std::string_view) { return false; }, body);
  // The new header holds version 1 and the count of kept entries in two little-endian bytes,
  // followed by two zero bytes.
  TBytes out = {1, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0, 0};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(CameraConnectionDataTest, WriterSendsTheThreeLetterKeysAroundThePTZBlock) {
  // The 15 connection keys come first, then the PTZ rows of the camera key table's 'F' column,
  // then the analytics and LPR keys in the order AID, APT, LPT, LID, 53 keys in all.
  KeyList expected = {{"NAM", ptString}, {"MDL", ptString},  {"FWE", ptString},  {"VPT", ptInteger},
                      {"ADS", ptString}, {"PRT", ptInteger}, {"SSL", ptBoolean}, {"USR", ptString},
                      {"PWD", ptString}, {"FGP", ptBytes},   {"TMO", ptCardinal}, {"TPT", ptInteger},
                      {"PFE", ptBytes},  {"URY", ptBoolean}, {"URM", ptBoolean}};
  for (const auto& key : TableKeys('F', "PTZ")) expected.push_back(key);
  for (const auto& key : KeyList{{"AID", ptString}, {"APT", ptInteger}, {"LPT", ptInteger}, {"LID", ptString}}) {
    expected.push_back(key);
  }
  const TBytes bytes = SentRecord().Serialize();
  EXPECT_EQ(KeysOf(bytes), expected);
  EXPECT_EQ(expected.size(), 53u);

  TCommParams block = ParseCameraBlock(bytes);
  EXPECT_EQ(block.ReadStringParam("PWD"), "pa:ss");
  // ttTCP is written as the integer 1.
  EXPECT_EQ(block.ReadIntegerParam("TPT"), 1);
  // The profile travels as its own serialized record inside the PFE bytes.
  EXPECT_EQ(block.ReadBytesParam("PFE"), SerializeRecord(SentRecord().Profile));
  EXPECT_EQ(block.ReadIntegerParam("PTZJoystickPanScaleMin"), -10);
}

TEST(CameraConnectionDataTest, RoundTripGivesAnEqualRecord) {
  const TCameraConnectionData sent = SentRecord();
  TCameraConnectionData received = Sentinels();
  ASSERT_TRUE(received.Deserialize(sent.Serialize()));
  EXPECT_EQ(received, sent);
  EXPECT_EQ(received.Password, "pa:ss");
}

TEST(CameraConnectionDataTest, ReadsSetEachFieldAsItsKeyIsRead) {
  const TCameraConnectionData sent = SentRecord();
  const TBytes full = sent.Serialize();
  auto named = [](std::string_view key) { return [key](std::string_view name) { return name == key; }; };
  auto ptzKeys = [](std::string_view name) { return name.starts_with("PTZ"); };
  struct Case {
    const char* name;
    TBytes block;
    bool result;
    std::function<TCameraConnectionData()> expected;
  };
  const Case cases[] = {
      {"empty bytes", {}, false,
       [] {
         TCameraConnectionData d = Sentinels();
         d.Name = d.Model = d.Firmware = "";
         return d;
       }},
      {"every key but LPT", EditBlock(full, named("LPT")), false,
       [&] {
         TCameraConnectionData d = sent;
         d.LPRProcessType = Sentinels().LPRProcessType;
         d.Profile = Sentinels().Profile;
         return d;
       }},
      {"TMO as an Integer", EditBlock(full, named("TMO"), WireBlock().Integer("TMO", 5).Build()), false,
       [&] {
         TCameraConnectionData d = Sentinels();
         d.Name = sent.Name;
         d.Model = sent.Model;
         d.Firmware = sent.Firmware;
         d.VideoPort = sent.VideoPort;
         d.Address = sent.Address;
         d.Port = sent.Port;
         d.UseSSL = sent.UseSSL;
         d.User = sent.User;
         d.Password = sent.Password;
         d.Fingerprint = sent.Fingerprint;
         return d;
       }},
      {"SSL as an Integer", EditBlock(full, named("SSL"), WireBlock().Integer("SSL", 1).Build()), true,
       [&] {
         TCameraConnectionData d = sent;
         d.UseSSL = false;
         return d;
       }},
      {"TPT 2", EditBlock(full, named("TPT"), WireBlock().Integer("TPT", 2).Build()), true,
       [&] {
         TCameraConnectionData d = sent;
         d.Transport = ttUDP;
         return d;
       }},
      {"TPT 7", EditBlock(full, named("TPT"), WireBlock().Integer("TPT", 7).Build()), true,
       [&] {
         TCameraConnectionData d = sent;
         d.Transport = static_cast<TTransportType>(7);
         return d;
       }},
      {"no PTZ keys", EditBlock(full, ptzKeys), true,
       [&] {
         TCameraConnectionData d = sent;
         d.PTZ = Sentinels().PTZ;
         TCommParams empty;
         d.PTZ.ReadParams(empty, "PTZ");
         return d;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCameraConnectionData record = Sentinels();
    EXPECT_EQ(record.Deserialize(c.block), c.result);
    EXPECT_EQ(record, c.expected());
  }
}

TEST(CameraConnectionDataTest, PTZReadWithoutItsKeysTakesTheCameraDefaults) {
  TCameraConnectionData record = Sentinels();
  ASSERT_TRUE(record.Deserialize(EditBlock(SentRecord().Serialize(), [](std::string_view name) {
    return name.starts_with("PTZ");
  })));
  // Without their keys, Activate, Home and PTZType take the camera defaults, while the sentinel
  // TiltScale survives.
  EXPECT_TRUE(record.PTZ.Activate);
  EXPECT_EQ(record.PTZ.Home, -1);
  EXPECT_EQ(record.PTZ.PTZType, ptzInternal);
  EXPECT_EQ(record.PTZ.Joystick.TiltScale, (TScale{-8, 8}));  // the scales keep their values
}

TEST(CameraConnectionDataTest, ARequiredKeyOfAnotherTypeFailsWhereverItStands) {
  // Each of these integer keys, replaced by a Cardinal and moved to the end of the block, fails
  // the read.
  for (const char* key : {"VPT", "PRT", "TPT", "APT", "LPT"}) {
    SCOPED_TRACE(key);
    const TBytes block = EditBlock(SentRecord().Serialize(), [key](std::string_view name) { return name == key; },
                                   WireBlock().Cardinal(key, 1).Build());
    TCameraConnectionData record;
    EXPECT_FALSE(record.Deserialize(block));
  }
}

}  // namespace
}  // namespace ostravix
