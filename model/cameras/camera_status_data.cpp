/*
 * Gives the status line its byte form through one key layout, kStatus, which both the writer and
 * the reader walk in the same order. Serialize writes every entry into a fresh parameter block.
 * Deserialize hands the bytes to ReadBlock and reads each key back. The three IOP keys each carry
 * one element of IOPortStates.
 */
#include "model/cameras/camera_status_data.h"

#include "model/cameras/camera_key_layout.h"
#include "model/events/block_bytes.h"

namespace ostravix {
namespace {

using namespace key_layout;
using Status = TCameraStatusData;

// A status line has no modes: every key is written.
constexpr auto kStatus = KeyLayout<Status>(
    Key("NA", &Status::Name, kFVX),
    Key("DE", &Status::Description, kFVX),
    Key("AC", &Status::Activated, kFVX),
    Key("WO", &Status::Working, kFVX),
    Key("MO", &Status::Model, kFVX),
    Key("IP", &Status::Address, kFVX),
    Key("AT", &Status::ActiveTime, kFVX),
    Key("IT", &Status::InactiveTime, kFVX),
    Key("CR", &Status::ConfiguredToRecord, kFVX),
    Key("WD", &Status::WrittingToDisk, kFVX),
    Key("RVF", &Status::RecordedVideoFrames, kFVX),
    Key("RAF", &Status::RecordedAudioFrames, kFVX),
    Key("FPS", &Status::VideoFPS, kFVX),
    Key("BPS", &Status::TotalBPS, kFVX),
    Key("RBS", &Status::RecordedBPS, kFVX),
    Key("CN", &Status::Connections, kFVX),
    Key("RS", &Status::RecordingScheduling, kFVX),
    Key("IOS", &Status::IOScheduling, kFVX),
    Element("IOP0", &Status::IOPortStates, 0),
    Element("IOP1", &Status::IOPortStates, 1),
    Element("IOP2", &Status::IOPortStates, 2),
    Key("DES", &Status::DeviceEventsStatus, kFVX),
    Key("ERS", &Status::EdgeRecordingEngineStatus, kFVX),
    Key("EMS", &Status::EdgeRecordingMergerStatus, kFVX),
    Key("EDQ", &Status::EdgeRecordingDownloadQueue, kFVX),
    Key("RB", &Status::RecordedBytes, kFVX),
    Key("RD", &Status::RecordingDays, kFVX),
    Key("RE", &Status::RecordingDaysEstimated, kFVX),
    Key("RL", &Status::RecordingLimit, kFVX),
    Key("US", &Status::UsedDiskSpace, kFVX),
    Key("BS", &Status::RecordingBuffer, kFVX));

}  // namespace

TBytes TCameraStatusData::Serialize() const {
  TCommParams block;
  // With an empty prefix each key is the bare short name; every entry is kFVX or an Element, so
  // any known mode writes the same keys.
  kStatus.Save(*this, block, {}, cdsFull);
  return block.ToBytes();
}

bool TCameraStatusData::Deserialize(std::span<const uint8_t> Data) {
  // Bytes that do not parse give an empty block, so every field then takes its read default.
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    // Every field is assigned, so earlier values are replaced even where the block lacks the key.
    kStatus.Read(*this, block, {});
    return true;
  });
}

}  // namespace ostravix
