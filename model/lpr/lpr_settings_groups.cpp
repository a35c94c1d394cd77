/*
 * Serializes the configuration's setting groups (sensor, image, options and plate attributes) as
 * parameter blocks with short keys, some of them holding nested sub-blocks. Each reader first
 * restores the group's defaults. It then reads every key with the current value as its fallback,
 * so an absent key keeps its default. Malformed bytes, for a group or a sub-block, read as an
 * empty block. The non-zero defaults live in the SetDefaults methods, and the readers rely on them
 * being in place before any key is read.
 */
#include "model/lpr/lpr_settings_groups.h"

#include <utility>

#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"
#include "model/lpr/lpr_block_reads.h"

namespace ostravix {
namespace {

// Group blocks that are no block read as empty ones.
template <class Read>
bool ReadGroupBlock(std::span<const uint8_t> data, Read&& read) {
  // The lambda runs even for bytes that do not parse, so what a group answers comes from its
  // lambda's own return value.
  return ReadBlock(data, TBlockForm::EmptyIfMalformed, std::forward<Read>(read));
}

// SetDefaults puts in this resize size, so it is also what a loaded "RSZ" block without "WID" or
// "HEI" leaves.
constexpr int32_t kDefaultResizeWidth = 320;
constexpr int32_t kDefaultResizeHeight = 240;
// SetDefaults puts in this repeat trigger time, so it is also what an absent "RTT" leaves.
constexpr int32_t kDefaultRepeatTriggerTime = 60;

}  // namespace

TBytes TLPRConfigurationDataSensor::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateIntegerParam("SNT", SensorType);
    p.CreateBytesParam("EVT", Events.Serialize());
  });
}

bool TLPRConfigurationDataSensor::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadGroupBlock(Data, [&](TCommParams& block) {
    // "SNT" is read as an Integer, cut to its low byte and cast to the enumeration, with the
    // defaulted SensorType as the fallback. A stored 256, for example, becomes ordinal 0.
    SensorType = static_cast<TLPRSensorType>(static_cast<uint8_t>(block.ReadIntegerParam("SNT", true, SensorType)));
    // The events load gives the sensor's result; an absent "EVT" hands it empty bytes.
    return Events.Deserialize(block.ReadBytesView("EVT", true));
  });
}

void TLPRConfigurationDataImage::SetDefaults() {
  *this = {};
  Resize.Width = kDefaultResizeWidth;
  Resize.Height = kDefaultResizeHeight;
}

TBytes TLPRConfigurationDataImage::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    // Resize and crop each go into their own sub-block. Inside the crop block, the key "CRP" is
    // used again, this time for the rectangle.
    p.CreateBytesParam("RSZ", BlockBytesOrEmpty([&](TCommParams& r) {
                         r.CreateBooleanParam("ACT", Resize.Active);
                         r.CreateIntegerParam("WID", Resize.Width);
                         r.CreateIntegerParam("HEI", Resize.Height);
                       }));
    p.CreateBytesParam("CRP", BlockBytesOrEmpty([&](TCommParams& c) {
                         c.CreateBooleanParam("ACT", Crop.Active);
                         c.CreateBytesParam("CRP", SerializeResolutionRect(Crop.Rect));
                       }));
  });
}

bool TLPRConfigurationDataImage::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadGroupBlock(Data, [&](TCommParams& block) {
    // Only the resize read's answer is kept as the image group's answer; the crop read's answer is
    // dropped.
    const bool resized = ReadGroupBlock(block.ReadBytesView("RSZ", true), [&](TCommParams& r) {
      Resize.Active = r.ReadBooleanParam("ACT", true, Resize.Active);
      Resize.Width = r.ReadIntegerParam("WID", true, Resize.Width);
      Resize.Height = r.ReadIntegerParam("HEI", true, Resize.Height);
      return true;
    });
    ReadGroupBlock(block.ReadBytesView("CRP", true), [&](TCommParams& c) {
      Crop.Active = c.ReadBooleanParam("ACT", true, Crop.Active);
      // The rectangle load's answer is ignored as well, so a bad crop rectangle never fails the
      // group.
      DeserializeResolutionRect(Crop.Rect, c.ReadBytesView("CRP", true));
      return true;
    });
    return resized;
  });
}

void TLPRConfigurationDataOptions::SetDefaults() {
  *this = {};
  RepeatedLicensePlates.RepeatTriggerTime = kDefaultRepeatTriggerTime;
}

TBytes TLPRConfigurationDataOptions::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateBooleanParam("TULP", TrackUniqueLicensePlates);
    p.CreateBytesParam("RLP", BlockBytesOrEmpty([&](TCommParams& r) {
                         r.CreateBooleanParam("ART", RepeatedLicensePlates.AllowRepeatTrigger);
                         r.CreateIntegerParam("RTT", RepeatedLicensePlates.RepeatTriggerTime);
                       }));
  });
}

bool TLPRConfigurationDataOptions::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadGroupBlock(Data, [&](TCommParams& block) {
    TrackUniqueLicensePlates = block.ReadBooleanParam("TULP", true, TrackUniqueLicensePlates);
    auto& repeat = RepeatedLicensePlates;
    // The options group answers with the "RLP" sub-block read. An absent "RLP" reads as an empty
    // block, so both repeat settings keep their defaults, with "RTT" at 60.
    return ReadGroupBlock(block.ReadBytesView("RLP", true), [&](TCommParams& r) {
      repeat.AllowRepeatTrigger = r.ReadBooleanParam("ART", true, repeat.AllowRepeatTrigger);
      repeat.RepeatTriggerTime = r.ReadIntegerParam("RTT", true, repeat.RepeatTriggerTime);
      return true;
    });
  });
}

TBytes TLPRConfigurationDataPlateAttributes::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateBooleanParam("UCM", UseCharMask);
    p.CreateStringParam("CMK", CharMask);
    p.CreateBooleanParam("CMD", CharMaskDiscard);
    p.CreateBooleanParam("UCC", UseCharCount);
    p.CreateIntegerParam("CCM", CharCountMin);
    p.CreateIntegerParam("CCX", CharCountMax);
  });
}

bool TLPRConfigurationDataPlateAttributes::Deserialize(std::span<const uint8_t> Data) {
  // Every key falls back to the defaults set here, and the lambda answers True whatever keys are
  // absent, so no single value can fail the load.
  SetDefaults();
  return ReadGroupBlock(Data, [&](TCommParams& block) {
    UseCharMask = block.ReadBooleanParam("UCM", true, UseCharMask);
    CharMask = block.ReadStringParam("CMK", true, CharMask);
    CharMaskDiscard = block.ReadBooleanParam("CMD", true, CharMaskDiscard);
    UseCharCount = block.ReadBooleanParam("UCC", true, UseCharCount);
    CharCountMin = block.ReadIntegerParam("CCM", true, CharCountMin);
    CharCountMax = block.ReadIntegerParam("CCX", true, CharCountMax);
    return true;
  });
}

}  // namespace ostravix
