// TH265Parser: walks an H.265 Annex B stream, keeps the parameter sets it finds (16 VPS,
// 32 SPS, 256 PPS, by id) and hands complete NAL units to its frame builder.
//
// The GPU decoders read a stream's size at each key frame: Reset, AddH265Data, then
// GetWidth and GetHeight. A NAL unit is walked once the start code behind it has arrived,
// so the last NAL of the data waits for the next call. No input raises out of these calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/video_frame.h"
#include "core/threading/timestamped_buffer.h"
#include "video/bitstream/h265_frame_builder.h"
#include "video/bitstream/h265_parameter_sets.h"

namespace ostravix {

// Offset of the first 00 00 01 at an offset from From to Len - 5 whose next byte gives a
// NAL unit type ((byte >> 1) & 63) of at most 40, with that type in NalType; -1 when
// there is none.
int FindH265StartCode(const uint8_t* Data, int Len, int From, int& NalType);

class TH265Parser {
public:
  // Receives each picture the frame builder completes; see TH265FrameBuilder.
  using TFrameEvent = std::function<void(TH265Parser* Sender, const TVideoFrame& Frame)>;

  // The tile tables of all stored PPSs together stay within this many entries, so a
  // stream cannot make 256 tables for the largest picture (one such table fits).
  static constexpr size_t kTileTableBudget = size_t{1} << 22;

  TH265Parser();
  TH265Parser(const TH265Parser&) = delete;
  TH265Parser& operator=(const TH265Parser&) = delete;

  // Clears the unparsed bytes and the current parameter sets; the stored sets stay.
  void Reset();

  // Appends the data (a Timestamp of 0 or less means now) and, when Parse is set, walks
  // the complete NAL units. False, with the buffer emptied, when the unparsed bytes would
  // pass 5 MiB.
  bool AddH265Data(const uint8_t* Data, int Len, bool Parse, TDateTime Timestamp);

  // The size of the first stored SPS with a positive width and height; 0 when none.
  int32_t GetWidth() const;
  int32_t GetHeight() const;

  // The stored parameter sets by id (ids out of range: nullptr).
  const TH265VPS* VPS(int Id) const { return Id >= 0 && Id < kH265MaxVPS ? &vps_[size_t(Id)] : nullptr; }
  const TH265SPS* SPS(int Id) const { return Id >= 0 && Id < kH265MaxSPS ? &sps_[size_t(Id)] : nullptr; }
  const TH265PPS* PPS(int Id) const { return Id >= 0 && Id < kH265MaxPPS ? &pps_[size_t(Id)] : nullptr; }
  // Those of the last slice walked; nullptr after Reset or once one of them is replaced.
  const TH265VPS* CurrentVPS() const { return currentVPS_; }
  const TH265SPS* CurrentSPS() const { return currentSPS_; }
  const TH265PPS* CurrentPPS() const { return currentPPS_; }

  int BufferedBytes() const { return buffer_.GetSize(); }
  TH265FrameBuilder& FrameBuilder() { return builder_; }

  TFrameEvent OnFrame;

private:
  void Walk();
  // False when the walk stops at this NAL.
  bool WalkNal(const uint8_t* Nal, int Len, int Type, TDateTime Timestamp);
  bool ParseParameterSet(const uint8_t* Nal, int Len, int Type);
  bool WalkSlice(const uint8_t* Nal, int Len, int Type, TDateTime Timestamp);
  bool HaveParameterSets() const;
  void ForgetCurrentSets();
  void StoreSPS(const TH265SPS& Parsed);
  void StorePPS(TH265PPS& Parsed);

  TTimestampedBuffer buffer_;
  std::vector<TH265VPS> vps_;
  std::vector<TH265SPS> sps_;
  std::vector<TH265PPS> pps_;
  size_t tileTableEntries_ = 0;
  const TH265VPS* currentVPS_ = nullptr;
  const TH265SPS* currentSPS_ = nullptr;
  const TH265PPS* currentPPS_ = nullptr;
  TH265FrameBuilder builder_;
};

}  // namespace ostravix
