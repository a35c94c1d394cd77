// Our stand-in VCA SDK on its own: what it refuses, its learning, objects, rules, counters
// and tampering on plain pictures, and the bound on its metadata.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "outside/vca5.h"

namespace {

// Row stride is 360 x 3 = 1080 bytes, already a multiple of 4, so these pictures need no row
// padding.
constexpr int kWidth = 360, kHeight = 240, kStride = kWidth * 3;
// A fixed start time in the 100-ns units VCA5Process takes; the fixture advances its own copy by
// one second per picture.
constexpr int64_t kFileTime = 116444736000000000 + int64_t(1700000000) * 10000000;

// Builds a record VCA5Open accepts. The fixed fields hold the values the header requires, and
// Resolution packs the width into the low 12 bits and the height above them, so 360 x 240 gives
// 360 | (240 << 12) = 983400.
TVCAOpenRecord OpenRecord(int Width = kWidth, int Height = kHeight) {
  TVCAOpenRecord open{};
  open.Fixed0 = 2;
  open.Fixed1 = 17;
  open.Resolution = uint32_t(Width) | (uint32_t(Height) << 12);
  open.Fixed2 = 2500;
  open.Fixed3 = 1;
  open.Width = uint16_t(Width);
  open.Height = uint16_t(Height);
  return open;
}

// A picture of RGB pixels, top row first.
struct Picture {
  // Every pixel starts at 40, the background the channel learns, so anything Square paints stands
  // out as an object.
  std::vector<uint8_t> Pixels = std::vector<uint8_t>(size_t(kStride) * kHeight, 40);
  // Paints a Size x Size block of Value with its top left at Left, Top. Each row is a memset of
  // Size x 3 bytes, so the caller keeps the block inside the picture.
  Picture& Square(int Left, int Top, int Size, uint8_t Value = 250) {
    for (int y = Top; y < Top + Size; ++y) std::memset(&Pixels[size_t(y) * kStride + size_t(Left) * 3], Value, size_t(Size) * 3);
    return *this;
  }
};

// The text after each Prefix up to the next tag.
std::vector<std::string> All(const std::string& Xml, const std::string& Prefix) {
  std::vector<std::string> found;
  // Searching again from at + 1 finds every occurrence in order. For "<bb><x>32768</x>" with
  // Prefix "<bb><x>", the text up to the next '<' is "32768".
  for (size_t at = Xml.find(Prefix); at != std::string::npos; at = Xml.find(Prefix, at + 1)) {
    const size_t start = at + Prefix.size();
    found.push_back(Xml.substr(start, Xml.find('<', start) - start));
  }
  return found;
}

// One channel, opened for each test and closed after it.
class VCA5Test : public ::testing::Test {
protected:
  static constexpr uint32_t kChannel = 40;

  // Reset clears any logs, scripted blocks and forced results left by an earlier test, so the open
  // below decides as usual.
  void SetUp() override {
    VCA5TestReset();
    const TVCAOpenRecord open = OpenRecord();
    ASSERT_EQ(VCA5Open(kChannel, &open), 1);
  }
  // Closing here lets the next test open channel 40 again; an open that is still open would refuse
  // it.
  void TearDown() override { VCA5Close(kChannel); }

  void Control(uint32_t Code, const void* Record, uintptr_t P2 = 0) {
    // The code is streamed on failure so that a refused control names itself.
    EXPECT_EQ(VCA5Control(kChannel, Code, reinterpret_cast<uintptr_t>(Record), P2, 0, 0), 1) << Code;
  }

  std::string Process(const Picture& P) {
    std::vector<uint8_t> out(VCA5_METADATA_SIZE);
    uint32_t length = 0;
    EXPECT_EQ(VCA5Process(kChannel, P.Pixels.data(), &now, &length, out.data()), 1);
    EXPECT_LE(length, uint32_t(VCA5_METADATA_SIZE));
    // One second in 100-ns units, so each picture comes a second after the last; the timed rules
    // and tamper below count on this.
    now += 10000000;
    return std::string(reinterpret_cast<const char*>(out.data()), length);
  }

  // The ten learning pictures and the first one analysed.
  void Learn() {
    // Every learning picture reports status 4, and the eleventh picture is the first analysed,
    // with status 0.
    for (int i = 0; i < 10; ++i) EXPECT_NE(Process(Picture()).find("<vca_status>4</vca_status>"), std::string::npos);
    EXPECT_NE(Process(Picture()).find("<vca_status>0</vca_status><"), std::string::npos);
  }

  // A polygon zone over the picture's middle, with one rule of Type.
  void ZoneWithRule(uint16_t Type, uint32_t Seconds = 0) {
    TVCAZoneRecord zone{};
    zone.ZoneId = 1;
    zone.ZoneType = VCA5_ZONE_DETECTION;
    zone.ZoneStyle = VCA5_STYLE_POLYGON;
    // In 0..65535 units these corners are about x 100 to 260 and y 60 to 180 pixels (18255 x 359 /
    // 65535 ≈ 100, 49353 x 239 / 65535 ≈ 180). The fifth point repeats the first, as a polygon
    // needs.
    const TVCAPoint points[] = {{18255, 16451}, {47462, 16451}, {47462, 49353}, {18255, 49353}, {18255, 16451}};
    std::memcpy(zone.Points, points, sizeof points);
    zone.PointCount = 5;
    Control(VCA5_ADD_ZONE, &zone);
    TVCARule rule{};
    // Rule 0 is the id that the sub-counters in the presence test refer to.
    rule.RuleID = 0;
    rule.RuleType = Type;
    rule.ZoneId = 1;
    // Only the abandoned rule reads this field, as its threshold in seconds.
    rule.RuleDataEx.Timer.TimeThreshold = Seconds;
    Control(VCA5_ADD_RULE, &rule);
  }

  int64_t now = kFileTime;
};

TEST(VCA5OpenTest, OpenRefusesWhatItDoesNotKnow) {
  VCA5TestReset();
  struct Case {
    const char* Name;
    void (*Change)(TVCAOpenRecord&);
  };
  // Each case starts from a valid record and breaks one thing: a fixed value, a resolution that
  // disagrees with 360 x 240, a nonzero Left, or a 1 x 1 picture below the 2 x 2 minimum.
  const Case cases[] = {
      {"fixed 0", [](TVCAOpenRecord& o) { o.Fixed0 = 3; }},
      {"fixed 1", [](TVCAOpenRecord& o) { o.Fixed1 = 16; }},
      {"fixed 2", [](TVCAOpenRecord& o) { o.Fixed2 = 2501; }},
      {"fixed 3", [](TVCAOpenRecord& o) { o.Fixed3 = 0; }},
      {"resolution", [](TVCAOpenRecord& o) { o.Resolution = 360; }},
      {"left", [](TVCAOpenRecord& o) { o.Left = 1; }},
      {"tiny", [](TVCAOpenRecord& o) { o = OpenRecord(1, 1); }},
  };
  for (const Case& c : cases) {
    TVCAOpenRecord open = OpenRecord();
    c.Change(open);
    EXPECT_EQ(VCA5Open(7, &open), 0) << c.Name;
    EXPECT_NE(VCA5GetLastErrorCode(), 0u) << c.Name;
  }
  EXPECT_EQ(VCA5Open(7, nullptr), 0);
  const TVCAOpenRecord open = OpenRecord(64, 48);
  EXPECT_EQ(VCA5Open(7, &open), 1);
  EXPECT_EQ(VCA5Open(7, &open), 0);  // open already
  EXPECT_EQ(VCA5Close(7), 1);
  // A second close finds no channel, and the process and control calls on the closed channel are
  // refused as well.
  EXPECT_EQ(VCA5Close(7), 0);
  uint32_t length = 0;
  uint8_t buffer[16];
  const int64_t time = kFileTime;
  EXPECT_EQ(VCA5Process(7, buffer, &time, &length, buffer), 0);
  EXPECT_EQ(VCA5Control(7, VCA5_RETRIGGER_TIME, 1, 0, 0, 0), 0);
}

TEST_F(VCA5Test, ControlRefusesBadRecordsAndUnknownCodes) {
  TVCAZoneRecord zone{};
  // One point more than VCA5_MAX_ZONE_POINTS.
  zone.PointCount = 41;
  EXPECT_EQ(VCA5Control(kChannel, VCA5_ADD_ZONE, reinterpret_cast<uintptr_t>(&zone), 0, 0, 0), 0);
  // A code that takes a record is refused with a null p1 before anything is logged or copied.
  EXPECT_EQ(VCA5Control(kChannel, VCA5_ADD_RULE, 0, 0, 0, 0), 0);
  EXPECT_EQ(VCA5Control(kChannel, 999, 0, 0, 0, 0), 0);
  EXPECT_EQ(VCA5Control(kChannel, VCA5_SET_COUNTER, 3, 1, 0, 0), 0);  // no such counter
}

TEST_F(VCA5Test, ObjectsAreRegionsUnlikeTheBackground) {
  TVCATrackerRecord tracker{};
  // With a minimum of 10 pixels, the 20 x 20 square (400 pixels) is an object and the 3 x 3 square
  // (9 pixels) is not.
  tracker.MinimumObjectSize = 10;
  Control(VCA5_TRACKER, &tracker);
  Learn();
  const std::string xml = Process(Picture().Square(170, 110, 20).Square(10, 10, 3));
  EXPECT_EQ(All(xml, "<object><id>").size(), 1u) << xml;  // 9 pixels are too few
  // The box's centre 179.5: 179.5 x 65535 / 359 = 32767.5, rounded.
  EXPECT_EQ(All(xml, "<bb><x>"), std::vector<std::string>{"32768"});
  EXPECT_EQ(All(xml, "<ca>"), std::vector<std::string>{"400"});
  EXPECT_EQ(All(xml, "<cls>"), std::vector<std::string>{"-1"});  // no classes given
}

TEST_F(VCA5Test, ObjectsKeepTheirIdWhileTheyOverlap) {
  Learn();
  std::vector<std::string> ids;
  // Each 20-pixel square moves 10 pixels and overlaps half of the last one, until the jump to 200.
  for (int x : {100, 110, 120, 200}) {
    const auto found = All(Process(Picture().Square(x, 100, 20)), "<object><id>");
    ASSERT_EQ(found.size(), 1u);
    ids.push_back(found[0]);
  }
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(ids[1], ids[2]);
  EXPECT_NE(ids[2], ids[3]);  // a jump leaves nothing to overlap
  // A 5-pixel move keeps the object found at 200, and the test expects its trail to hold two
  // centres.
  const std::string trail = Process(Picture().Square(205, 100, 20));
  EXPECT_EQ(All(trail, "<pt><x>").size(), 2u);
}

TEST_F(VCA5Test, PresenceOpensAndClosesAndCountersFollow) {
  ZoneWithRule(VCA5_RULE_PRESENCE);
  TVCACounter counter{};
  // Both sub-counters name rule 0. The increment kind adds 1 to the stored value each time the
  // rule opens an event, and the instant kind adds the events currently open.
  counter.CounterId = 4;
  counter.NumSubCounters = 2;
  counter.SubCounters[0] = {VCA5_COUNT_INCREMENT, 0};
  counter.SubCounters[1] = {VCA5_COUNT_INSTANT, 0};
  Control(VCA5_ADD_COUNTER, &counter);
  Learn();
  // The value is set after learning, so the count stands at 10 when the first event opens.
  EXPECT_EQ(VCA5Control(kChannel, VCA5_SET_COUNTER, 4, 10, 0, 0), 1);

  const std::string inside = Process(Picture().Square(170, 110, 20));
  EXPECT_EQ(All(inside, "<status>"), std::vector<std::string>{"1"});
  EXPECT_EQ(All(inside, "<val>"), std::vector<std::string>{"12"});  // 10 + 1, and 1 open
  // A 2-pixel move stays inside the zone, so the open event neither closes nor reopens and no
  // status is written.
  const std::string still = Process(Picture().Square(172, 110, 20));
  EXPECT_TRUE(All(still, "<status>").empty());
  const std::string gone = Process(Picture());
  // The object is gone, so the event closes with status 3 and the instant part drops out, leaving
  // 11.
  EXPECT_EQ(All(gone, "<status>"), std::vector<std::string>{"3"});
  EXPECT_EQ(All(gone, "<val>"), std::vector<std::string>{"11"});
}

TEST_F(VCA5Test, AbandonedOpensAfterItsTimeStandingStill) {
  ZoneWithRule(VCA5_RULE_ABANDONED, 3);
  Learn();
  std::vector<std::string> statuses;
  for (int i = 0; i < 6; ++i) {
    for (const std::string& s : All(Process(Picture().Square(170, 110, 20)), "<status>")) {
      statuses.push_back(std::to_string(i) + ":" + s);
    }
  }
  for (const std::string& s : All(Process(Picture().Square(190, 110, 20)), "<status>")) {
    statuses.push_back("moved:" + s);
  }
  // The object stands still from picture 0 and reaches its 3 seconds at picture 3, where the event
  // opens. Moving 20 pixels then closes it with status 3, and no new event opens.
  EXPECT_EQ(statuses, (std::vector<std::string>{"3:1", "moved:3"}));
}

TEST_F(VCA5Test, TamperIsReportedOnceAfterItsTime) {
  // Enabled, 2 seconds, 50 percent of the picture.
  TVCATamperRecord tamper{1, 2, 50, 0, 0};
  Control(VCA5_TAMPER, &tamper);
  Learn();
  Picture covered;
  // Every pixel is 200 against the learned 40, so the whole picture differs from the background.
  std::memset(covered.Pixels.data(), 200, covered.Pixels.size());
  std::vector<int> reports;
  for (int i = 0; i < 5; ++i) reports.push_back(int(All(Process(covered), "<type>tamper</type>").size()));
  // The first covered picture starts the clock. The third, 2 seconds later, reports, and the
  // pictures after it stay quiet while the cover lasts.
  EXPECT_EQ(reports, (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(VCA5Test, MetadataStaysWithinItsBufferAndWhole) {
  TVCATrackerRecord tracker{};
  tracker.MinimumObjectSize = 1;
  Control(VCA5_TRACKER, &tracker);
  Learn();
  Picture many;
  // 3 x 3 squares every 8 pixels give 45 columns by 30 rows, 1350 objects.
  for (int y = 2; y + 3 < kHeight; y += 8) {
    for (int x = 2; x + 3 < kWidth; x += 8) many.Square(x, y, 3);
  }
  std::string xml;
  for (int i = 0; i < 12; ++i) xml = Process(many);  // trails grow
  EXPECT_LE(xml.size(), size_t(VCA5_METADATA_SIZE));
  // Objects are written until the next one would not fit, so the block ends less than one object's
  // text short of the limit; the test takes that to be under 1000 bytes.
  EXPECT_GT(xml.size(), size_t(VCA5_METADATA_SIZE) - 1000);
  EXPECT_EQ(xml.substr(xml.size() - 6), "</vca>");
  // There are no zones, rules or counters, so the events element is empty and no counts follow.
  EXPECT_NE(xml.find("</objects><events></events></vca>"), std::string::npos);
}

TEST_F(VCA5Test, ScriptedBlocksReplaceTheAnalysisInOrder) {
  VCA5TestScriptBlock(kChannel, "<a/>", 4, 4);
  // This block reports 60000 bytes, above the buffer size, though only its 4 bytes are copied.
  VCA5TestScriptBlock(kChannel, "<b/>", 4, 60000);
  std::vector<uint8_t> out(VCA5_METADATA_SIZE);
  uint32_t length = 0;
  const Picture p;
  // now is passed without advancing, since a scripted answer never reads the time.
  ASSERT_EQ(VCA5Process(kChannel, p.Pixels.data(), &now, &length, out.data()), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), length), "<a/>");
  ASSERT_EQ(VCA5Process(kChannel, p.Pixels.data(), &now, &length, out.data()), 1);
  EXPECT_EQ(length, 60000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), 4), "<b/>");
  // Scripted pictures skip the analysis, so once the queue is empty the next picture is the first
  // learning one.
  EXPECT_NE(Process(p).find("<vca_status>4"), std::string::npos);
}

}  // namespace
