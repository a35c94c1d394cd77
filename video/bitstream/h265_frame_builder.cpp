#include "video/bitstream/h265_frame_builder.h"

#include "video/bitstream/h265_nal.h"

namespace ostravix {
namespace {

constexpr uint16_t kKeyFrameType = 400;

// Whether the NAL is the first of a new picture (clause 7.4.2.4.4): a parameter set, an
// access unit delimiter, a prefix SEI, a reserved type that may begin an access unit, or
// the first slice segment of a picture.
bool BeginsPicture(const uint8_t* nal, int len) {
  const int type = H265NalType(nal, len);
  if ((type >= 32 && type <= 35) || type == 39 || (type >= 41 && type <= 44) || (type >= 48 && type <= 55)) {
    return true;
  }
  return IsH265SliceType(type) && len > kH265PayloadOffset &&
         (nal[kH265PayloadOffset] & 0x80) != 0;  // first_slice_segment_in_pic_flag
}

}  // namespace

void TH265FrameBuilder::AddSettingsNAL(const uint8_t* Data, int Len) {
  TBytes* kept;
  switch (H265NalType(Data, Len)) {
    case kH265NalVPS: kept = &vpsNAL_; break;
    case kH265NalSPS: kept = &spsNAL_; break;
    case kH265NalPPS: kept = &ppsNAL_; break;
    default: return;
  }
  // The picture in progress goes out with the parameter sets it was coded with.
  if (inProgress_) FrameCompleted();
  kept->assign(Data, Data + Len);
}

void TH265FrameBuilder::AddSliceNAL(const uint8_t* Data, int Len, TDateTime Timestamp, TH265SliceType SliceType) {
  if (Data == nullptr || Len <= 0) return;
  if (inProgress_ && BeginsPicture(Data, Len)) FrameCompleted();
  if (!Append(Data, Len, Timestamp)) return;
  frameType_ = SliceType == slBSlice ? 402 : SliceType == slPSlice ? 401 : kKeyFrameType;
  inProgress_ = true;
}

void TH265FrameBuilder::AddData(const uint8_t* Data, int Len, TDateTime Timestamp) {
  if (Data == nullptr || Len <= 0) return;
  if (inProgress_ && BeginsPicture(Data, Len)) FrameCompleted();
  Append(Data, Len, Timestamp);
}

void TH265FrameBuilder::FrameCompleted() {
  if (vpsNAL_.empty() || spsNAL_.empty() || ppsNAL_.empty()) {
    Clear();
    return;
  }
  if (!inProgress_ || VideoFrameCompressionType(frameType_) != vcH265) return;
  const TDateTime timestamp = buffer_.GetTimestamp(0);
  if (frameType_ == kKeyFrameType) {
    TBytes settings;
    settings.reserve(vpsNAL_.size() + spsNAL_.size() + ppsNAL_.size());
    for (const TBytes* nal : {&vpsNAL_, &spsNAL_, &ppsNAL_}) settings.insert(settings.end(), nal->begin(), nal->end());
    buffer_.AddBuffer(settings.data(), 0, int(settings.size()), timestamp);
  }
  if (OnFrame) {
    TVideoFrame frame;
    frame.Data = buffer_.Data();
    frame.Len = buffer_.GetSize();
    frame.Timestamp = timestamp.Value;
    frame.FrameType = frameType_;
    OnFrame(this, frame);
  }
  Clear();
}

bool TH265FrameBuilder::Append(const uint8_t* Data, int Len, TDateTime Timestamp) {
  // A picture that never ends (slices or SEI without a picture start) must not grow
  // without bound: past the cap it is dropped.
  if (int64_t{buffer_.GetSize()} + Len > kMaxH265PictureBytes) {
    Clear();
    return false;
  }
  buffer_.AppendBuffer(Data, Len, Timestamp);
  return true;
}

void TH265FrameBuilder::Clear() {
  buffer_.ClearBuffer(false);
  inProgress_ = false;
  frameType_ = 0;
}

}  // namespace ostravix
