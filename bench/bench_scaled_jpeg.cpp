// A JPEG session's road before its engine, decode and bilinear resize to the engine's
// 320 x 240, with the decoder told the engine's size (libjpeg's DCT scaling: 1/4 at 1080p,
// 1/2 at 768 x 576) against the full-size decode, through TDynamicVideoDecoder and the JPEG
// codec library as the program loads them. The frames are OpenCV's street clip (vtest.avi,
// Debian's opencv-doc) scaled to 1920 x 1080 and 768 x 576 and encoded at quality 85 with
// libjpeg-turbo, made at run time. Goal: the scaled road in at most 1.02x the CPU time of
// TurboJPEG's decode at the same scale plus OpenCV's resize. The full road is there to
// show the saving; it has no goal against the scaled one (below, where the pairs are).
//
// BM_AnalyticsOnBothRoads (run once per size): the whole clip through both roads into
// instances of the analytics library, configured as the engine configures a session with
// one abandoned-object zone over the whole picture (5 s alarm) and faces off, at 10 fps on
// the library's clock; beside them, as a yardstick, the full road on the same frames
// encoded at quality 84. It prints how each road's engine pictures and foreground masks
// differ from the full road's, its tracked objects and every abandoned-object event.
// (The library never calls its objects callback: the engine reports no objects from it on
// any road, so the abandoned-object tracker's blobs stand for the objects here.)
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "analytics-lib/analytics_clock.h"
#include "analytics-lib/analytics_instance.h"
#include "bench/bench_compare.h"
#include "bench/private_registry.h"
#include "bench/street_clip.h"
#include "platform/fast_dib.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/pictures/image_helpers.h"
#include "video/video_modules.h"

using namespace ostravix;

namespace {

constexpr int kEngineWidth = 320, kEngineHeight = 240;
constexpr int kTimedFrames = 40;
constexpr int kBilinear = 1;

TVideoFrame FrameOf(const std::vector<uint8_t>& jpeg) {
  TVideoFrame frame;
  frame.Data = jpeg.data();
  frame.Len = int32_t(jpeg.size());
  frame.FrameType = 1;
  return frame;
}

// A session's decoder and engine picture; the hint as the session gives it.
struct Road {
  explicit Road(bool scaled) {
    if (scaled) decoder.SetMinimumPictureSize(kEngineWidth, kEngineHeight);
  }
  bool Run(const std::vector<uint8_t>& jpeg) {
    if (decoder.DecodeVideoFrame(FrameOf(jpeg), &decoded) != drOK) return false;
    ResampleBitmap(decoded, input, kBilinear);
    return true;
  }
  TDynamicVideoDecoder decoder;
  TFastDIB decoded;
  TFastDIB input{kEngineWidth, kEngineHeight, 24};  // bottom-up, as the library takes it
};

void StartVideo() {
  bench::UsePrivateRegistry();
  InitializeVideoModules();
}

void TimedRoad(benchmark::State& state, bool scaled) {
  StartVideo();
  std::vector<std::vector<uint8_t>> jpegs;
  bench::TStreetClipJPEGs clip(int(state.range(0)), int(state.range(1)));
  if (!clip.Opened()) return state.SkipWithError("sample video not found");
  for (std::vector<uint8_t> jpeg; int(jpegs.size()) < kTimedFrames && clip.Next(jpeg);) jpegs.push_back(jpeg);
  Road road(scaled);
  size_t i = 0;
  for (auto _ : state) {
    if (!road.Run(jpegs[i++ % jpegs.size()])) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(road.input.Bits());
  }
  state.counters["decoded_width"] = road.decoded.Width();
}

void BM_FullRoad(benchmark::State& state) { TimedRoad(state, false); }
void BM_ScaledRoad(benchmark::State& state) { TimedRoad(state, true); }

// The reference of the scaled road: TurboJPEG's decode at the same scale, then OpenCV's
// cv::resize (INTER_LINEAR, one thread) to the engine's size.
void BM_TurboJPEGScaledOpenCVResize(benchmark::State& state) {
  cv::setNumThreads(0);
  std::vector<std::vector<uint8_t>> jpegs;
  bench::TStreetClipJPEGs clip(int(state.range(0)), int(state.range(1)));
  if (!clip.Opened()) return state.SkipWithError("sample video not found");
  for (std::vector<uint8_t> jpeg; int(jpegs.size()) < kTimedFrames && clip.Next(jpeg);) jpegs.push_back(jpeg);
  const int scale = state.range(0) == 1920 ? 4 : 2;
  const int width = int(state.range(0)) / scale, height = int(state.range(1)) / scale;
  cv::Mat decoded(height, width, CV_8UC3), out(kEngineHeight, kEngineWidth, CV_8UC3);
  tjhandle tj = tjInitDecompress();
  size_t i = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& jpeg = jpegs[i++ % jpegs.size()];
    if (tjDecompress2(tj, jpeg.data(), jpeg.size(), decoded.data, width, int(decoded.step), height, TJPF_BGR, 0) != 0) {
      state.SkipWithError("decode failed");
      break;
    }
    cv::resize(decoded, out, out.size(), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(out.data);
  }
  tjDestroy(tj);
}

#define OSTRAVIX_ROAD_BENCHMARK(f) \
  BENCHMARK(f)->Args({1920, 1080})->Args({768, 576})->Unit(benchmark::kMicrosecond)
OSTRAVIX_ROAD_BENCHMARK(BM_FullRoad);
OSTRAVIX_ROAD_BENCHMARK(BM_ScaledRoad);
OSTRAVIX_ROAD_BENCHMARK(BM_TurboJPEGScaledOpenCVResize);

// --- The analytics library on both roads ---

struct Box {
  int left, top, right, bottom;  // bottom-up rows: top is the higher row number
};

struct Event {
  int frame;
  Box box;
};

struct Analysis {
  explicit Analysis(std::vector<Event>& events) : instance(&events) {
    instance.SetSegmentationConfiguration(kEngineWidth, kEngineHeight);
    zone.ZoneID = 1;
    zone.AlarmTime = 5000;
    zone.PointsCount = int32_t(points.size());
    zone.Points = points.data();
    instance.ActivateForeignObjects();
    instance.SetForeignObjectsConfiguration(&zone, 1, OnAbandoned);
  }
  static void OnAbandoned(void* user, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t) {
    static_cast<std::vector<Event>*>(user)->push_back({CurrentFrame(), {left, top, right, bottom}});
  }
  static int& CurrentFrame() {
    static int frame = 0;
    return frame;
  }

  const std::vector<TQRVPoint> points{{0, 0}, {kEngineWidth, 0}, {kEngineWidth, kEngineHeight}, {0, kEngineHeight}};
  TQRVAnalyticsAbandonedObjectsZonePoints zone{};
  analytics::AnalyticsInstance instance;
};

// The abandoned-object tracker's blobs: the objects it follows.
std::vector<Box> Tracks(const analytics::AnalyticsInstance& instance) {
  std::vector<Box> boxes;
  if (const analytics::ForeignObjectsTracker* tracker = instance.ForeignObjects()) {
    for (size_t i = 0; i < tracker->Tracks().Count(); ++i) {
      const analytics::BlobTrack& t = tracker->Tracks().GetAt(i);
      boxes.push_back({t.Left, t.Bottom, t.Right, t.Top});
    }
  }
  return boxes;
}

double IoU(const Box& a, const Box& b) {
  const auto area = [](int l, int lo, int r, int hi) { return std::max(0, r - l) * std::max(0, hi - lo); };
  const int lo1 = std::min(a.top, a.bottom), hi1 = std::max(a.top, a.bottom);
  const int lo2 = std::min(b.top, b.bottom), hi2 = std::max(b.top, b.bottom);
  const double inter = area(std::max(a.left, b.left), std::max(lo1, lo2), std::min(a.right, b.right), std::min(hi1, hi2));
  const double uni = area(a.left, lo1, a.right, hi1) + area(b.left, lo2, b.right, hi2) - inter;
  return uni > 0 ? inter / uni : (a.left == b.left && a.right == b.right && lo1 == lo2 && hi1 == hi2);
}

bool SameBox(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Pairs of boxes, greedily by overlap, at least half of their union.
int MatchedPairs(const std::vector<Box>& a, const std::vector<Box>& b, int& identical) {
  std::vector<bool> taken(b.size(), false);
  int pairs = 0;
  for (const Box& x : a) {
    int best = -1;
    double bestIoU = 0.5;
    for (size_t j = 0; j < b.size(); ++j) {
      if (taken[j]) continue;
      const double o = IoU(x, b[j]);
      if (o >= bestIoU) best = int(j), bestIoU = o;
    }
    if (best < 0) continue;
    taken[size_t(best)] = true;
    ++pairs;
    identical += SameBox(x, b[size_t(best)]);
  }
  return pairs;
}

// How a road's engine input and results differ from the full road's, frame by frame.
struct Tally {
  int frames = 0;
  double byteDiffSum = 0;
  int byteDiffMax = 0;
  double maskDisagreeSum = 0;  // share of mask pixels that differ, summed over frames
  double maskDisagreeMax = 0;
  int tracksFull = 0, tracksOther = 0, tracksMatched = 0, tracksIdentical = 0, framesTracksIdentical = 0;

  void Pictures(const TFastDIB& a, const TFastDIB& b) {
    long sum = 0;
    for (int y = 0; y < a.AbsHeight(); ++y) {
      for (int i = 0; i < a.Width() * 3; ++i) {
        const int d = std::abs(int(a.PictureRow(y)[i]) - int(b.PictureRow(y)[i]));
        sum += d;
        byteDiffMax = std::max(byteDiffMax, d);
      }
    }
    byteDiffSum += double(sum) / (double(a.AbsHeight()) * a.Width() * 3);
  }

  void Results(const analytics::AnalyticsInstance& a, const analytics::AnalyticsInstance& b) {
    ++frames;
    if (!a.Mask().empty() && a.Mask().size == b.Mask().size) {
      cv::Mat differ;
      cv::compare(a.Mask(), b.Mask(), differ, cv::CMP_NE);
      const double share = double(cv::countNonZero(differ)) / double(a.Mask().total());
      maskDisagreeSum += share;
      maskDisagreeMax = std::max(maskDisagreeMax, share);
    }
    const std::vector<Box> ta = Tracks(a), tb = Tracks(b);
    tracksFull += int(ta.size());
    tracksOther += int(tb.size());
    int identical = 0;
    tracksMatched += MatchedPairs(ta, tb, identical);
    tracksIdentical += identical;
    framesTracksIdentical += ta.size() == tb.size() && identical == int(ta.size());
  }

  void Print(const char* road) const {
    std::printf("  %s against the full road:\n", road);
    std::printf("    engine picture: mean |difference| %.2f per byte, max %d\n", byteDiffSum / frames, byteDiffMax);
    std::printf("    foreground mask: %.3f%% of pixels differ on average, %.3f%% at most\n",
                100.0 * maskDisagreeSum / frames, 100.0 * maskDisagreeMax);
    std::printf("    tracked objects (object-frames): %d full, %d here; %d overlap one of the full road's by half "
                "their union or more, %d of them with the same box; every box the same on %d of %d frames\n",
                tracksFull, tracksOther, tracksMatched, tracksIdentical, framesTracksIdentical, frames);
  }
};

// The mean |difference| per byte between an engine picture and an area-averaged resize of
// the full decoded picture (cv::INTER_AREA, every source pixel weighed): how far each road's
// picture is from one without aliasing.
class AreaYardstick {
public:
  void Add(const TFastDIB& decoded, const TFastDIB& fullInput, const TFastDIB& scaledInput) {
    cv::Mat picture(decoded.AbsHeight(), decoded.Width(), CV_8UC3, const_cast<uint8_t*>(decoded.PictureRow(0)),
                    size_t(decoded.RowLength()));
    if (!decoded.IsTopDown()) {  // rows go upwards in memory: copy them upright
      cv::Mat bottomUp(decoded.AbsHeight(), decoded.Width(), CV_8UC3, const_cast<uint8_t*>(decoded.Bits()),
                       size_t(decoded.RowLength()));
      cv::flip(bottomUp, upright_, 0);
      picture = upright_;
    }
    cv::resize(picture, area_, cv::Size(kEngineWidth, kEngineHeight), 0, 0, cv::INTER_AREA);
    full_ += MeanDifference(fullInput);
    scaled_ += MeanDifference(scaledInput);
    ++frames_;
  }
  void Print() const {
    std::printf("  against an area-averaged resize of the full picture (cv::INTER_AREA): mean |difference| per "
                "byte %.2f on the full road, %.2f on the scaled road\n",
                full_ / frames_, scaled_ / frames_);
  }

private:
  double MeanDifference(const TFastDIB& input) const {
    long sum = 0;
    for (int y = 0; y < kEngineHeight; ++y) {
      const uint8_t* a = input.PictureRow(y);
      const uint8_t* b = area_.ptr<uint8_t>(y);
      for (int i = 0; i < kEngineWidth * 3; ++i) sum += std::abs(int(a[i]) - int(b[i]));
    }
    return double(sum) / (kEngineWidth * kEngineHeight * 3);
  }

  cv::Mat upright_, area_;
  double full_ = 0, scaled_ = 0;
  int frames_ = 0;
};

// Events of two roads that are the same event: within 10 frames (the tracker's alarms come
// on every 10th frame) and overlapping by half their union or more.
int MatchedEvents(const std::vector<Event>& a, const std::vector<Event>& b) {
  std::vector<bool> taken(b.size(), false);
  int matched = 0;
  for (const Event& x : a) {
    for (size_t j = 0; j < b.size(); ++j) {
      if (taken[j] || std::abs(x.frame - b[j].frame) > 10 || IoU(x.box, b[j].box) < 0.5) continue;
      taken[j] = true;
      ++matched;
      break;
    }
  }
  return matched;
}

void PrintEvents(const char* road, const std::vector<Event>& events, const std::vector<Event>& full) {
  std::printf("  %s: %zu abandoned-object events, %d the same as the full road's\n", road, events.size(),
              MatchedEvents(full, events));
  for (const Event& e : events) {
    std::printf("    frame %4d  box (%d, %d, %d, %d)\n", e.frame, e.box.left, e.box.top, e.box.right, e.box.bottom);
  }
}

// The three roads of one frame: the full road and the scaled road on the quality-85 JPEG,
// and, for a scale of what small input changes do to the results anyway, the full road on
// the same frame encoded at quality 84.
void BM_AnalyticsOnBothRoads(benchmark::State& state) {
  StartVideo();
  const int width = int(state.range(0)), height = int(state.range(1));
  for (auto _ : state) {
    bench::TStreetClipJPEGs clip(width, height), clip84(width, height, 84);
    if (!clip.Opened()) return state.SkipWithError("sample video not found");
    analytics::FakeAnalyticsClock clock(1000000);
    analytics::ScopedAnalyticsClock scoped(clock);
    std::vector<Event> eventsFull, eventsScaled, events84;
    Analysis full(eventsFull), scaled(eventsScaled), q84(events84);
    Road fullRoad(false), scaledRoad(true), road84(false);
    Tally scaledTally, tally84;
    AreaYardstick area;
    std::vector<uint8_t> jpeg, jpeg84;
    for (int& frame = Analysis::CurrentFrame(); clip.Next(jpeg) && clip84.Next(jpeg84); ++frame) {
      if (!fullRoad.Run(jpeg) || !scaledRoad.Run(jpeg) || !road84.Run(jpeg84)) {
        return state.SkipWithError("decode failed");
      }
      scaledTally.Pictures(fullRoad.input, scaledRoad.input);
      tally84.Pictures(fullRoad.input, road84.input);
      area.Add(fullRoad.decoded, fullRoad.input, scaledRoad.input);
      full.instance.InputImage(fullRoad.input.Bits(), kEngineHeight, kEngineWidth);
      scaled.instance.InputImage(scaledRoad.input.Bits(), kEngineHeight, kEngineWidth);
      q84.instance.InputImage(road84.input.Bits(), kEngineHeight, kEngineWidth);
      scaledTally.Results(full.instance, scaled.instance);
      tally84.Results(full.instance, q84.instance);
      clock.Advance(100);  // 10 fps
    }
    Analysis::CurrentFrame() = 0;
    std::printf("\n%d x %d at quality 85, %d frames; the full road decodes %d x %d, the scaled road %d x %d\n", width,
                height, scaledTally.frames, fullRoad.decoded.Width(), fullRoad.decoded.AbsHeight(),
                scaledRoad.decoded.Width(), scaledRoad.decoded.AbsHeight());
    scaledTally.Print("scaled road");
    tally84.Print("full road at quality 84");
    area.Print();
    PrintEvents("full road", eventsFull, eventsFull);
    PrintEvents("scaled road", eventsScaled, eventsFull);
    PrintEvents("full road at quality 84", events84, eventsFull);
    state.counters["events_full"] = double(eventsFull.size());
    state.counters["events_scaled"] = double(eventsScaled.size());
    state.counters["events_q84"] = double(events84.size());
  }
}
BENCHMARK(BM_AnalyticsOnBothRoads)->Args({1920, 1080})->Args({768, 576})->Iterations(1)->Unit(benchmark::kSecond);

// Scaled against full road is no goal: the DCT scale saves the inverse transform and the
// colour work, not the entropy decoding, which is most of a camera JPEG's decode, so
// libjpeg-turbo alone takes 0.60-0.64 of its full decode's time at 1/4 on these 1080p
// frames. What the road decides is how near it stays to that library's own scaled decode.
using bench::CompareAtStart;
CompareAtStart c1("BM_ScaledRoad/1920/1080", "BM_TurboJPEGScaledOpenCVResize/1920/1080", 1.02);
CompareAtStart c2("BM_ScaledRoad/768/576", "BM_TurboJPEGScaledOpenCVResize/768/576", 1.02);

}  // namespace
