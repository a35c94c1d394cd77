// Test helpers for the VCA engine: the stand-in SDK loaded as the program loads it, with its
// test-only entry points; the channel id pool; a clock that moves when told; VCA
// configurations; and a recorder of the engine's notifications.
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/module_info.h"
#include "outside/vca5.h"
#include "server/engines/analytics_engine.h"
#include "server/vca/vca_channel_ids.h"
#include "server/vca/vca_clock.h"
#include "server/vca/vca_engine.h"
#include "server/vca/vca_library.h"

namespace ostravix::testing_support {

// The stand-in's test-only entry points, looked up in the library the binding loaded.
struct VCAStandIn {
  decltype(&VCA5TestReset) Reset = nullptr;
  decltype(&VCA5TestSetResults) SetResults = nullptr;
  decltype(&VCA5TestGetLog) GetLog = nullptr;
  decltype(&VCA5TestScriptBlock) ScriptBlock = nullptr;

  static VCAStandIn Bind() {
    VCAStandIn s;
    const HMODULE h = VCALibrary().Handle();
    s.Reset = reinterpret_cast<decltype(s.Reset)>(GetProcAddress(h, "VCA5TestReset"));
    s.SetResults = reinterpret_cast<decltype(s.SetResults)>(GetProcAddress(h, "VCA5TestSetResults"));
    s.GetLog = reinterpret_cast<decltype(s.GetLog)>(GetProcAddress(h, "VCA5TestGetLog"));
    s.ScriptBlock = reinterpret_cast<decltype(s.ScriptBlock)>(GetProcAddress(h, "VCA5TestScriptBlock"));
    return s;
  }

  std::vector<TVCA5LogEntry> Log(int32_t Channel) const {
    std::vector<TVCA5LogEntry> log(size_t(GetLog(uint32_t(Channel), nullptr, 0)));
    GetLog(uint32_t(Channel), log.data(), int32_t(log.size()));
    return log;
  }

  void Script(int32_t Channel, std::string_view Xml) const { Script(Channel, Xml, uint32_t(Xml.size())); }
  void Script(int32_t Channel, std::string_view Xml, uint32_t ReportedLength) const {
    ScriptBlock(uint32_t(Channel), Xml.data(), uint32_t(Xml.size()), ReportedLength);
  }
};

// The control codes of a log, in order.
inline std::vector<uint32_t> ControlCodes(const std::vector<TVCA5LogEntry>& Log) {
  std::vector<uint32_t> codes;
  for (const TVCA5LogEntry& e : Log) {
    if (e.Call == VCA5_CALL_CONTROL) codes.push_back(e.Code);
  }
  return codes;
}

// The records a log sent with one control code, in order.
template <class Record>
std::vector<Record> SentRecords(const std::vector<TVCA5LogEntry>& Log, uint32_t Code) {
  std::vector<Record> records;
  for (const TVCA5LogEntry& e : Log) {
    if (e.Call != VCA5_CALL_CONTROL || e.Code != Code) continue;
    EXPECT_EQ(e.RecordSize, sizeof(Record));
    Record r;
    std::memcpy(&r, e.Record, sizeof r);
    records.push_back(r);
  }
  return records;
}

class FakeVCAClock final : public TVCAClock {
public:
  // 2024-03-01 12:00:00 local.
  static constexpr int64_t kStart = kFileTimeUnixEpoch + int64_t(1709294400) * kFileTimeUnitsPerSecond;

  int64_t LocalFileTime() const override { return now_.load(); }
  void AdvanceSeconds(double Seconds) { now_ += int64_t(Seconds * kFileTimeUnitsPerSecond); }
  int64_t UnixSeconds() const { return FileTimeToUnixSeconds(now_.load()); }

private:
  std::atomic<int64_t> now_{kStart};
};

// A configuration at its defaults (three object classes), without zones or counters.
inline TAnalyticsConfigurationDataVCA DefaultVCAConfig() {
  TAnalyticsConfigurationDataVCA config;
  config.SetDefaults();
  return config;
}

// The engine configuration that carries Data.
inline std::unique_ptr<TAnalyticsEngineConfigurationDataVCA> Wrap(const TAnalyticsConfigurationDataVCA& Data) {
  auto config = std::make_unique<TAnalyticsEngineConfigurationDataVCA>();
  config->Data = Data;
  return config;
}

// The stand-in loaded, reset, and a channel id pool for the test; the pool is freed after.
class VCAEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    xmlInitParser();  // as the deferred initialization does; another test may have cleaned it up
    LoadVCALibrary();
    ASSERT_TRUE(VCALibraryLoaded()) << "libVCA5Lib.so is built into the program folder";
    sdk = VCAStandIn::Bind();
    ASSERT_NE(sdk.Reset, nullptr);
    sdk.Reset();
    CreateAnalyticsEngineVCAIDs();
  }
  void TearDown() override {
    engines.clear();
    FreeAnalyticsEngineVCAIDs();
    sdk.Reset();
  }

  // A new engine on the fake clock, kept until the test ends.
  TAnalyticsEngineVCA& NewEngine() {
    engines.push_back(std::make_unique<TAnalyticsEngineVCA>());
    engines.back()->SetClock(&clock);
    return *engines.back();
  }

  // A new engine initialized with Config, expected to succeed.
  TAnalyticsEngineVCA& Initialized(const TAnalyticsConfigurationDataVCA& Config) {
    TAnalyticsEngineVCA& engine = NewEngine();
    EXPECT_EQ(engine.Initialize(Wrap(Config).get()), aeOK);
    return engine;
  }

  VCAStandIn sdk;
  FakeVCAClock clock;
  std::vector<std::unique_ptr<TAnalyticsEngineVCA>> engines;
};

// A detection zone at its defaults with the given points drawn on a RefW x RefH picture.
inline TAnalyticsVCAZone MakeZone(int32_t ID, TPointArray Points, int32_t RefW = 360, int32_t RefH = 240,
                                  TAnalyticsZoneStyle Style = azsPolygon) {
  TAnalyticsVCAZone zone;
  zone.SetDefaults();
  zone.ID = ID;
  zone.Name = "Zona " + std::to_string(ID);
  zone.ZoneStyle = Style;
  zone.Points = std::move(Points);
  zone.XWidthRef = RefW;
  zone.YHeightRef = RefH;
  return zone;
}

inline TAnalyticsVCASubCounter Sub(int32_t ZoneID, TAnalyticsVCARuleType RuleType) {
  TAnalyticsVCASubCounter sub;
  sub.ZoneID = ZoneID;
  sub.RuleType = RuleType;
  return sub;
}

// Copies of what the engine reported, in order.
struct VCARecorder {
  int Ready = 0;
  int ZoneReports = 0;
  std::vector<std::unique_ptr<TAnalyticsObjectsList>> Objects;
  std::vector<std::unique_ptr<TAnalyticsEvent>> Events;
  std::vector<std::unique_ptr<TAnalyticsCounterList>> Counters;
  std::unique_ptr<TAnalyticsZoneList> LastZones;

  void Attach(TAnalyticsEngine& Engine) {
    Engine.OnReady = [this](TAnalyticsEngine*) { ++Ready; };
    Engine.OnZones = [this](TAnalyticsEngine*, const TAnalyticsZoneList& List) {
      ++ZoneReports;
      LastZones = std::make_unique<TAnalyticsZoneList>();
      LastZones->Assign(&List);
    };
    Engine.OnObjects = [this](TAnalyticsEngine*, const TAnalyticsObjectsList& List) {
      Objects.push_back(std::make_unique<TAnalyticsObjectsList>());
      Objects.back()->Assign(&List);
    };
    Engine.OnEvent = [this](TAnalyticsEngine*, const TAnalyticsEvent& Event) {
      Events.push_back(CreateAnalyticsEventByType(Event.GetEventType()));
      Events.back()->Assign(Event, true);
    };
    Engine.OnCounters = [this](TAnalyticsEngine*, const TAnalyticsCounterList& List) {
      Counters.push_back(std::make_unique<TAnalyticsCounterList>());
      Counters.back()->Assign(&List);
    };
  }
};

// A 360 x 240 bottom-up picture of one colour, with an optional filled square (B, G, R).
inline std::unique_ptr<TFastDIB> Picture(uint8_t B = 40, uint8_t G = 40, uint8_t R = 40) {
  auto picture = std::make_unique<TFastDIB>(360, 240, 24);
  for (int y = 0; y < 240; ++y) {
    uint8_t* row = picture->PictureRow(y);
    for (int x = 0; x < 360; ++x) {
      row[3 * x] = B;
      row[3 * x + 1] = G;
      row[3 * x + 2] = R;
    }
  }
  return picture;
}

inline void FillSquare(TFastDIB& Picture, int Left, int Top, int Size, uint8_t B, uint8_t G, uint8_t R) {
  for (int y = Top; y < Top + Size; ++y) {
    uint8_t* row = Picture.PictureRow(y);
    for (int x = Left; x < Left + Size; ++x) {
      row[3 * x] = B;
      row[3 * x + 1] = G;
      row[3 * x + 2] = R;
    }
  }
}

}  // namespace ostravix::testing_support
