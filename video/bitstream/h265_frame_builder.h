// TH265FrameBuilder: collects the NAL units of one H.265 picture and delivers it through
// OnFrame when the next picture begins; key frames go out with the newest VPS, SPS and
// PPS in front. NAL units are passed whole, from their start code on.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/types.h"
#include "core/serialization/video_frame.h"
#include "core/threading/timestamped_buffer.h"
#include "video/bitstream/h265_parameter_sets.h"

namespace ostravix {

// The most a picture (or the parser's unparsed input) may hold: 5 MiB.
constexpr int kMaxH265PictureBytes = 5 * 1024 * 1024;

class TH265FrameBuilder {
public:
  // Receives each picture; its bytes live until the handler returns. The handler must not
  // call back into the builder.
  using TFrameEvent = std::function<void(TH265FrameBuilder* Sender, const TVideoFrame& Frame)>;

  TH265FrameBuilder() = default;
  TH265FrameBuilder(const TH265FrameBuilder&) = delete;
  TH265FrameBuilder& operator=(const TH265FrameBuilder&) = delete;

  // A VPS, SPS or PPS (NAL types 32 to 34): ends a picture in progress, then is kept.
  void AddSettingsNAL(const uint8_t* Data, int Len);
  // A slice segment: ends a picture in progress when it begins a new one, then joins the
  // picture, whose frame type the slice type sets (400 I, 401 P, 402 B).
  void AddSliceNAL(const uint8_t* Data, int Len, TDateTime Timestamp, TH265SliceType SliceType);
  // Any other NAL (SEI): ends a picture in progress when it begins a new one, then joins
  // the picture being built. A picture that would pass kMaxH265PictureBytes is dropped.
  void AddData(const uint8_t* Data, int Len, TDateTime Timestamp);
  // Delivers the picture in progress; drops it when a parameter set was never seen.
  void FrameCompleted();

  const TBytes& VPSNAL() const { return vpsNAL_; }
  const TBytes& SPSNAL() const { return spsNAL_; }
  const TBytes& PPSNAL() const { return ppsNAL_; }
  uint16_t FrameType() const { return frameType_; }
  bool InProgress() const { return inProgress_; }

  TFrameEvent OnFrame;

private:
  // False (and the picture dropped) past the cap.
  bool Append(const uint8_t* Data, int Len, TDateTime Timestamp);
  void Clear();

  TTimestampedBuffer buffer_;
  uint16_t frameType_ = 0;
  TBytes vpsNAL_;
  TBytes spsNAL_;
  TBytes ppsNAL_;
  bool inProgress_ = false;
};

}  // namespace ostravix
