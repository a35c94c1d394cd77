/*
 * Tests one analytics session against scripted decoders and engines: the report each decoder or
 * engine outcome gives and where it falls in its turn, how the engine's input bitmap is sized,
 * that frames before a successful Initialize are dropped, when a frame is copied and when its
 * buffer changes hands, and the order in which results reach a sink. Most tests log into the
 * fixture's script. A test that runs several cases gives each its own through CurrentScript(), and
 * points it back at the fixture's only after clearing the sessions, once no turn can write into
 * the local one.
 */
#include "server/sessions/analytics_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/commands/analytics_network_commands.h"
#include "server/sessions/analytics_session_results.h"
#include "server/sessions/tests/session_fakes.h"
#include "video/decoders/video_decoder_jpeg.h"
#include "video/tests/test_pictures.h"

namespace ostravix::test {
namespace {

using AnalyticsSession = SessionFixture;

// One row per case: the decoder's step for the first frame, whether the engine then gets a
// picture, the engine's step, and the report that frame should give.
struct ReportCase {
  const char* name;
  DecodeStep decode;
  bool engineCalled;
  EngineStep engine;
  const char* report;  // nullptr: the frame goes unanswered
};

class AnalyticsSessionReports : public SessionFixture {
protected:
  // One session on a script of its own: the case's frame, then a plain one put in once the
  // first is taken, which shows that the first turn is over and that the session goes on.
  void Run(const ReportCase& c) {
    SessionScript s;
    // A fresh script per case keeps each case's log, decodes and pictures apart from those of the
    // cases before it.
    CurrentScript() = &s;
    TAnalyticsSession& session = *LiveSession(c.name);
    // Reports and turn edges go into the same log as the decodes, so that their order within and
    // across turns can be checked.
    session.OnInputDataResult = [&s](TAnalyticsSession*, TAnalyticsSessionError error) {
      s.Log("report " + std::string(EnumName(error)));
    };
    session.OnTurn = [&s](TAnalyticsSession*, bool begins) { s.Log(begins ? "turn begins" : "turn ends"); };
    s.QueueDecode(c.decode);
    // A step queued for an engine the first frame never reaches would be taken by the second
    // frame's turn instead.
    if (c.engineCalled) s.QueueEngine(c.engine);
    Put(session, "first");
    const bool firstTaken = s.WaitForDecodes(1);
    // Put in before the first is taken, the second frame would replace the first, and the first
    // would never run.
    if (firstTaken) Put(session, "second");
    // The second frame always reports seOK; the first adds a report only when its case has one, so
    // "decoder failed" waits for 2 and "engine raised" for 1.
    const bool answered = s.WaitForReports(c.report ? 2 : 1);
    // Cleared and pointed back before any ASSERT, which would return early and leave a turn
    // writing into s after it is gone.
    manager->ClearSessions();  // no turn runs after this
    CurrentScript() = &script;
    ASSERT_TRUE(firstTaken);
    ASSERT_TRUE(answered);

    std::vector<std::string> expected;
    if (c.report) expected.push_back(c.report);
    expected.push_back("report seOK");
    EXPECT_EQ(s.Reports(), expected);
    // The engine sees the second frame's picture in every case, and the first frame's only when
    // the decoder let it through.
    EXPECT_EQ(s.Pictures().size(), c.engineCalled ? 2u : 1u);

    // Each turn's report lies within its turn, which ends also when the engine raised.
    std::vector<std::string> turns;
    for (const std::string& entry : s.Logged()) {
      // Keeps every entry not starting with "decode" (rfind at 0 is a prefix test), leaving the
      // turn edges and reports.
      if (entry.rfind("decode", 0) != 0) turns.push_back(entry);
    }
    std::vector<std::string> bracketed = {"turn begins"};
    if (c.report) bracketed.push_back(c.report);
    // For "decoder failed" this gives: turn begins, report seErrorDecoding, turn ends, turn
    // begins, report seOK, turn ends.
    bracketed.insert(bracketed.end(), {"turn ends", "turn begins", "report seOK", "turn ends"});
    EXPECT_EQ(turns, bracketed);
  }
};

TEST_F(AnalyticsSessionReports, EachDecoderAndEngineAnswerGivesItsReportWithinItsTurn) {
  // A zero width or height is a decoding error whatever the other dimension holds; an engine error
  // other than a library error leaves the frame unanswered.
  const ReportCase cases[] = {
      {"decoded and processed", {}, true, {}, "report seOK"},
      {"decoder wants more data", {drNotEnoughData}, false, {}, "report seOK"},
      {"decoder failed", {drFailed}, false, {}, "report seErrorDecoding"},
      {"decoder raised", {drOK, 640, 480, true}, false, {}, "report seErrorDecoding"},
      {"picture of 0 x 0", {drOK, 0, 0}, false, {}, "report seErrorDecoding"},
      {"picture without rows", {drOK, 640, 0}, false, {}, "report seErrorDecoding"},
      {"picture without columns", {drOK, 0, -480}, false, {}, "report seErrorDecoding"},
      {"engine library error", {}, true, {aeLibraryError}, "report seLibraryError"},
      {"engine not initialized", {}, true, {aeNotInitialized}, nullptr},
      {"engine refused the bitmap", {}, true, {aeInvalidBitmap}, nullptr},
      {"engine library not initialized", {}, true, {aeLibraryNotInitialized}, nullptr},
      {"engine raised", {}, true, {aeOK, true}, nullptr},
  };
  for (const ReportCase& c : cases) {
    // Names the failing case in each failure message, since every case runs inside the same test.
    SCOPED_TRACE(c.name);
    Run(c);
  }
}

TEST_F(AnalyticsSession, InputBitmapIsResizedOnlyWhenTheRowOrderChanges) {
  TAnalyticsSession& session = *LiveSession("cam");
  // The first picture's negative height is one row order and the second's positive height the
  // other; the third keeps the second's order at a new size.
  const DecodeStep pictures[] = {{drOK, 640, -480}, {drOK, 640, 480}, {drOK, 800, 600}};
  for (int i = 0; i < 3; ++i) {
    script.QueueDecode(pictures[i]);
    Put(session, "frame");
    // Waiting for each report gives each frame a turn of its own instead of letting the next one
    // replace it.
    ASSERT_TRUE(script.WaitForReports(i + 1));
  }
  const std::vector<SeenPicture> seen = script.Pictures();
  ASSERT_EQ(seen.size(), 3u);
  // 640 x 480 and 800 x 600 both reach the engine at 320 x 240, the height's sign following the
  // decoded picture's.
  const int heights[] = {-240, 240, 240};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].width, 320);
    EXPECT_EQ(seen[i].height, heights[i]);
    EXPECT_EQ(seen[i].bitCount, 24);
    // The picture itself arrives scaled, upright in either row order.
    EXPECT_EQ(seen[i].left, 0);
    EXPECT_EQ(seen[i].right, 255);
  }
  // Same row order as the second picture, so the same bitmap is used although the decoded size
  // changed.
  EXPECT_EQ(seen[2].bitmap, seen[1].bitmap);
  EXPECT_EQ(script.Reports(), std::vector<std::string>(3, "report seOK"));
}

TEST_F(AnalyticsSession, FramesBeforeASuccessfulInitializeAreDropped) {
  TAnalyticsSession& fresh = *NewSession("fresh");
  Put(fresh, "too early");
  // Set on ScriptedEngine itself, so it holds for the next Initialize of any session until set
  // back.
  ScriptedEngine::InitializeResult() = aeLibraryError;
  TAnalyticsSession& failed = *NewSession("failed");
  EXPECT_EQ(Initialize(failed), seLibraryError);
  EXPECT_FALSE(failed.Initialized());
  Put(failed, "never initialized");
  ScriptedEngine::InitializeResult() = aeOK;
  // The frame put in before this stays dropped: initializing later does not bring it back.
  EXPECT_EQ(Initialize(fresh), seOK);

  manager.reset();
  // With the manager and the scheduler both gone, no turn can still be pending, so the empty
  // checks below are final.
  scheduler.reset();  // every turn that was asked for has run
  EXPECT_TRUE(script.Decoded().empty());
  EXPECT_TRUE(script.Logged().empty());
}

TEST_F(AnalyticsSession, AFrameIsCopiedWhenPutIn) {
  TAnalyticsSession& session = *LiveSession("cam");
  const std::string bytes = "JPEG bytes of the frame, long enough to be worth a heap block";
  {
    // The receive buffer the frame views moves on as soon as the call returns.
    auto receiveBuffer = std::make_unique<std::string>(bytes);
    Put(session, *receiveBuffer);
    // Overwritten before the turn can read it: the decoder still getting the original bytes shows
    // that Put copied them.
    receiveBuffer->assign(receiveBuffer->size(), 'x');
  }
  ASSERT_TRUE(script.WaitForReports(1));
  EXPECT_EQ(script.Decoded(), std::vector<std::string>{bytes});
}

// The buffer a frame of more than 4 MiB was processed in is given back once its turn is
// done; one of up to 4 MiB is kept for the next frames. It comes back as the pending
// buffer at the next turn, so the room there shows which.
TEST_F(AnalyticsSession, ABufferALargeFrameGrewIsGivenBackAfterItsTurnAndAnOrdinaryOneKept) {
  struct Case {
    const char* label;
    size_t size;
    size_t roomAfter;
  };
  // Exactly 4 MiB leaves 4 MiB of room in the buffer that comes back; one byte more and it comes
  // back with none.
  const Case cases[] = {{"4 MiB", size_t(4) << 20, size_t(4) << 20}, {"4 MiB and a byte", (size_t(4) << 20) + 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SessionScript s;
    CurrentScript() = &s;
    TAnalyticsSession& session = *LiveSession(c.label);
    session.OnInputDataResult = [&s](TAnalyticsSession*, TAnalyticsSessionError error) {
      s.Log("report " + std::string(EnumName(error)));
    };
    Put(session, std::string(c.size, 'x'));
    ASSERT_TRUE(s.WaitForReports(1));
    Put(session, "next");
    ASSERT_TRUE(s.WaitForReports(2));
    EXPECT_EQ(session.PendingRoom(), c.roomAfter);
    // Cleared before the next case's script takes over, as in Run.
    manager->ClearSessions();
    CurrentScript() = &script;
  }
}

// The session's road over the real native JPEG decoder, the only decoder class present.
class AnalyticsSessionJpeg : public SessionFixture {
protected:
  // Installs the native JPEG class for the fixture's lifetime through a scoped table.
  AnalyticsSessionJpeg() { decoders_.Install(vdJPEGNative, &kNativeClass); }
  ~AnalyticsSessionJpeg() override { manager.reset(); }  // no choice runs while the table goes

  static constexpr TVideoDecoderClass kNativeClass =
      VideoDecoderClassOf<TVideoDecoderJPEGNative>("TVideoDecoderJPEGNative");
  ScopedDecoderTable decoders_;
};

TEST_F(AnalyticsSessionJpeg, TheDecoderKnowsTheEnginesSizeAndTheEngineGetsExactlyThatSize) {
  TAnalyticsSession& session = *LiveSession("cam");
  // A 1920 x 1080 picture in four coloured quadrants, encoded at quality 85.
  const std::vector<uint8_t> jpeg = EncodeJPEG(QuadrantPicture(1920, 1080), 85);
  Put(session, std::string(jpeg.begin(), jpeg.end()));
  ASSERT_TRUE(script.WaitForReports(1));
  EXPECT_EQ(script.Reports(), std::vector<std::string>{"report seOK"});
  // 1/4 is the largest DCT scale whose picture still covers the engine's 320 x 240.
  EXPECT_EQ(session.DecodedBitmap().Width(), 480);
  EXPECT_EQ(session.DecodedBitmap().AbsHeight(), 270);
  const std::vector<SeenPicture> seen = script.Pictures();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].width, 320);
  EXPECT_EQ(seen[0].height, 240);
  EXPECT_EQ(seen[0].bitCount, 24);
  const TFastDIB& input = session.InputBitmap();
  // Samples the centre of each of the four quadrants of 320 x 240, allowing 24 of difference for
  // JPEG loss and scaling.
  for (int y : {60, 180}) {
    for (int x : {80, 240}) {
      EXPECT_TRUE(Near(PixelAt(input, x, y), QuadrantColour(x, y, 320, 240), 24)) << x << "," << y;
    }
  }
}

// A frame inside a buffer of the caller's: the bytes before and after it are not the frame's.
std::unique_ptr<TBuffer> BufferAround(const std::string& frame, TVideoFrame& view) {
  auto buffer = std::make_unique<TBuffer>();
  const std::string all = "head" + frame + "tail";
  buffer->AppendBuffer(all.data(), static_cast<int>(all.size()));
  // Skips the four bytes of "head"; Len stops before "tail".
  view.Data = buffer->Data() + 4;
  view.Len = static_cast<int32_t>(frame.size());
  view.FrameType = 1;
  return buffer;
}

TEST_F(AnalyticsSession, AFrameHandedOverInItsBufferChangesHandsWithoutACopy) {
  TAnalyticsSession& session = *LiveSession("cam");
  // Holds the engine so that the next frames arrive while the first turn is still running.
  script.QueueEngine({aeOK, false, true});  // the first turn stays in the engine meanwhile
  TVideoFrame first;
  std::unique_ptr<TBuffer> buffer = BufferAround("first frame", first);
  TBuffer* const firstBuffer = buffer.get();
  // The session takes the frame's buffer and hands back its own empty pending buffer in exchange.
  session.InputVideoFrameBuffer(first, buffer);
  ASSERT_NE(buffer.get(), firstBuffer);  // the session's empty pending buffer came back
  ASSERT_TRUE(script.WaitUntilHeld());

  // Replaced while waiting: the buffer of the replaced frame comes back, unanswered.
  TVideoFrame second;
  buffer = BufferAround("second frame", second);
  TBuffer* const secondBuffer = buffer.get();
  session.InputVideoFrameBuffer(second, buffer);
  TVideoFrame third;
  std::unique_ptr<TBuffer> thirdBuffer = BufferAround("third frame", third);
  // The third frame replaces the second, which is still waiting; the caller gets the second
  // frame's buffer back, and that frame never runs.
  session.InputVideoFrameBuffer(third, thirdBuffer);
  EXPECT_EQ(thirdBuffer.get(), secondBuffer);
  script.Release();
  ASSERT_TRUE(script.WaitForReports(2));
  // The second frame, replaced, is neither decoded nor reported.
  EXPECT_EQ(script.Decoded(), (std::vector<std::string>{"first frame", "third frame"}));
  EXPECT_EQ(script.Reports(), std::vector<std::string>(2, "report seOK"));
}

TEST_F(AnalyticsSession, AFrameOutsideTheBufferHandedOverIsCopiedAndTheBufferKept) {
  TAnalyticsSession& session = *LiveSession("cam");
  const std::string bytes = "bytes of a frame that are not in the buffer";
  TVideoFrame frame;
  frame.Data = reinterpret_cast<const uint8_t*>(bytes.data());
  frame.Len = static_cast<int32_t>(bytes.size());
  frame.FrameType = 1;
  TVideoFrame unused;
  std::unique_ptr<TBuffer> buffer = BufferAround("other", unused);
  TBuffer* const kept = buffer.get();
  // Data pointing outside the buffer is copied, and the caller keeps its own buffer.
  session.InputVideoFrameBuffer(frame, buffer);
  EXPECT_EQ(buffer.get(), kept);
  ASSERT_TRUE(script.WaitForReports(1));
  EXPECT_EQ(script.Decoded(), std::vector<std::string>{bytes});

  // Before the engine is initialized nothing changes hands, and nothing is decoded.
  TAnalyticsSession& fresh = *NewSession("fresh");
  TVideoFrame inside;
  buffer = BufferAround("too early", inside);
  TBuffer* const same = buffer.get();
  // The buffer stays with the caller: an uninitialized session takes neither the frame nor its
  // buffer.
  fresh.InputVideoFrameBuffer(inside, buffer);
  EXPECT_EQ(buffer.get(), same);
}

TEST_F(AnalyticsSession, InitializeRefusesASecondTimeAndPassesTheEnginesException) {
  TAnalyticsSession& session = *NewSession("cam");
  TAnalyticsEngineConfigurationDataVCA vca;
  // A VCA configuration refused by this session raises and leaves it uninitialized, so the later
  // Initialize still succeeds.
  EXPECT_THROW(session.Initialize(&vca), EInvalidConfigurationDataClass);
  EXPECT_FALSE(session.Initialized());
  EXPECT_EQ(Initialize(session), seOK);
  // Only the first successful Initialize counts; a second one is refused and leaves the engine as
  // it was.
  EXPECT_EQ(Initialize(session), seAlreadyInitialized);
}

TEST_F(AnalyticsSession, AnEngineTypeWithoutAnEngineActsAsAnAbsentLibrary) {
  TAnalyticsSession& session = *NewSession("vca", atVCA);
  EXPECT_EQ(session.Engine(), nullptr);
  // Without an engine, Initialize reports a library error, and the frame and counter below reach
  // nothing, as the empty log after the shutdown shows.
  EXPECT_EQ(Initialize(session), seLibraryError);
  Put(session, "frame");
  session.SetCounter(1, 2);
  manager.reset();
  scheduler.reset();
  EXPECT_TRUE(script.Logged().empty());
}

TEST_F(AnalyticsSession, CountersReachOnlyAnInitializedEngine) {
  TAnalyticsSession& session = *NewSession("cam");
  // Set before Initialize and never passed on: only the later call appears in the log.
  session.SetCounter(3, 16);
  ASSERT_EQ(Initialize(session), seOK);
  // The largest 32-bit value arrives unchanged.
  session.SetCounter(3, 4294967295u);
  EXPECT_EQ(script.Logged(), std::vector<std::string>{"counter 3=4294967295"});
}

// Keeps what a connection would send, on any thread.
class RecordingSink : public TAnalyticsSessionResultSink {
public:
  explicit RecordingSink(SessionScript& script) : script_(script) {}

  // Logs the command's class name; input-data responses are logged instead with the session name
  // and both codes, so the report's content can be checked.
  void SendResultCommand(TCommCommand& Command) override {
    std::string entry = std::string(Command.CommandName());
    if (const auto* answer = dynamic_cast<TCommCommandAnalyticsSessionInputDataResponse*>(&Command)) {
      entry = "report " + answer->Name + " " + std::string(EnumName(answer->ResponseCode)) + " " +
              std::string(EnumName(answer->SessionErrorCode));
    }
    script_.Log(entry);
  }

private:
  SessionScript& script_;
};

TEST_F(AnalyticsSession, ResultsTravelAsCommandsBeforeTheirFramesReport) {
  RecordingSink sink(script);
  TAnalyticsSession& session = *manager->CreateSession("Camera 7", atQuorvane);
  BindAnalyticsSessionResults(session, sink);
  ASSERT_EQ(Initialize(session), seOK);
  script.QueueEngine({aeOK, false, false, true});
  Put(session, "first");
  ASSERT_TRUE(script.WaitForReports(1));
  // A failed decode reaches no engine, so the second frame yields only its error report.
  script.QueueDecode({drFailed});
  Put(session, "second");
  ASSERT_TRUE(script.WaitForReports(2));

  // Ready comes first, once; the first frame's results all come before its report, and the failed
  // frame gives only a report carrying both error codes.
  const std::vector<std::string> expected = {
      "decode first",
      "TCommCommandAnalyticsSessionReady",
      "TCommCommandAnalyticsObjectsList",
      "TCommCommandAnalyticsCounterList",
      "TCommCommandAnalyticsZoneList",
      "TCommCommandAnalyticsEvent",
      "report Camera 7 sidOK seOK",
      "decode second",
      "report Camera 7 sidErrorSessionError seErrorDecoding",
  };
  EXPECT_EQ(script.Logged(), expected);
}

TEST_F(AnalyticsSession, AnEventOfNoKnownTypeIsNotSent) {
  RecordingSink sink(script);
  TAnalyticsSession& session = *manager->CreateSession("cam", atQuorvane);
  BindAnalyticsSessionResults(session, sink);
  ASSERT_EQ(Initialize(session), seOK);
  TAnalyticsEvent untyped;
  // The engine's event callback is driven directly, with no frame or turn, so nothing but the
  // untyped event could have been logged.
  static_cast<ScriptedEngine*>(session.Engine())->DoEvent(untyped);
  EXPECT_TRUE(script.Logged().empty());
}

}  // namespace
}  // namespace ostravix::test
