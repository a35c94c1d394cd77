/*
 * Encodes and decodes the relay's audio block. SaveParams checks that AudioData describes readable
 * bytes and then writes four parameters. LoadParams hands the reading to ReadParams and, however
 * that ends, points AudioData at the command's own samples_ buffer.
 */
#include "model/audio/relay_commands.h"

#include <exception>
#include <limits>
#include <span>

#include "core/protocol/command_mapping.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

bool TCommCommandRelaySendAudio::SaveParams(TCommParams& params) const {
  // The check runs before anything is written, so a bad record leaves params untouched.
  if (AudioData.Len < 0 || (AudioData.Data == nullptr && AudioData.Len > 0)) return false;
  try {
    params.CreateBytesParam("Info", SerializeRecord(AudioData.Info));
    // Len has been checked to be at least 0, so the cast to size_t cannot wrap.
    params.CreateBytesParam("Data", std::span<const uint8_t>(AudioData.Data, static_cast<size_t>(AudioData.Len)));
    params.CreateDateTimeParam("Timestamp", AudioData.Timestamp);
    params.CreateStringParam("Cameras", Cameras);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandRelaySendAudio::LoadParams(TCommParams& params) {
  // Cleared first, so a read that fails early leaves Len at 0 instead of an earlier load's
  // samples.
  samples_.clear();
  bool loaded = false;
  try {
    loaded = ReadParams(params);
  } catch (const std::exception&) {
    // A throw after the samples were copied, for example while reading "Cameras", would leave data
    // behind, so samples_ is cleared again.
    samples_.clear();
  }
  // Never left pointing at bytes of an earlier load or of the sender.
  AudioData.Data = samples_.data();
  AudioData.Len = static_cast<int32_t>(samples_.size());
  return loaded;
}

bool TCommCommandRelaySendAudio::ReadParams(TCommParams& params) {
  TCommParams info;
  const auto infoBytes = params.ReadBytesView("Info", true);
  info.DeserializeBorrowed(infoBytes.data(), infoBytes.size());
  // The record's Integers are required: a missing one fails the read.
  if (!LoadRecordParams(AudioData.Info, info)) return false;
  AudioData.Timestamp = params.ReadDateTimeParam("Timestamp");
  const auto samples = params.ReadBytesView("Data", true);
  // This bound keeps the int32_t Len in LoadParams from overflowing: a block of 2^31 bytes fails
  // the read.
  if (samples.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  // The samples are copied, so AudioData never points into the sender's bytes.
  samples_.assign(samples.begin(), samples.end());
  Cameras = params.ReadStringParam("Cameras", true);
  return true;
}

void RegisterRelayLibraryCommands() {
  RegisterCommCommand<TCommCommandRelayOK>();
  RegisterCommCommand<TCommCommandRelayError>();
  RegisterCommCommand<TCommCommandRelaySendAudio>();
}

}  // namespace ostravix
