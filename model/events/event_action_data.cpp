/*
 * Writes each kind of event-action data as its own parameter block through BlockBytesOrEmpty, so a
 * writer that raises yields empty bytes instead of half a block. Nested records are stored as
 * Bytes parameters holding their own serialized blocks. List data is kept already built by the
 * setters, and TEventActionRecord wraps a type keyword with the data and schedule blocks.
 */
#include "model/events/event_action_data.h"

#include <array>

#include "model/events/block_bytes.h"

namespace ostravix {

std::string_view EventActionTypeToKeyword(TEventActionType ActionType) {
  // Indexed by the enum's ordinal, so the entries must follow the order of TEventActionType;
  // ordinal 0 has an empty keyword and ordinal 5 reads SEND_MESSAGE.
  static constexpr std::array<std::string_view, EnumCount<TEventActionType>()> kKeywords{
      "",           "SEND_EMAIL",      "SHOW_OBJECTS",    "SHOW_SNAPSHOTS",    "PLAY_SOUND",
      "SEND_MESSAGE", "REQUEST_ACK",   "SEND_AUDIO_CLIP", "CALL_PRESET",       "ACTIVATE_OUTPUT",
      "OBJECT_ACTIVATION", "HTTP_REQUEST", "CREATE_BOOKMARK", "DOWNLOAD_MEDIA", "CREATE_TIMER"};
  const size_t ordinal = static_cast<uint8_t>(ActionType);
  // An ordinal past the table answers an empty keyword rather than reading out of range.
  return ordinal < kKeywords.size() ? kKeywords[ordinal] : std::string_view{};
}

TBytes TEventActionSendEmailAttachCameraImageDataPlaybackLinkCustomServer::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateBooleanParam("UseCustomServer", UseCustomServer);
    p.CreateStringParam("Address", Address);
    p.CreateIntegerParam("Port", Port);
    p.CreateBooleanParam("AutoLogin", AutoLogin);
    p.CreateStringParam("Username", Username);
    p.CreateStringParam("Password", Password);
  });
}

TBytes TEventActionSendEmailAttachCameraImageDataPlaybackLink::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateBooleanParam("AddPlaybackLink", AddPlaybackLink);
    // The custom-server block is nested as bytes; if building it raised, this key holds empty
    // bytes and the outer block is still written.
    p.CreateBytesParam("CustomServer", CustomServer.Serialize());
  });
}

TBytes TEventActionSendEmailData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateStringParam("EmailGroup", EmailGroup);
    p.CreateStringParam("MessageText", MessageText);
    // The image-attachment fields are flattened into this block's own keys rather than nested.
    p.CreateBooleanParam("AttachCameraImage", AttachCameraImage.AttachCameraImage);
    p.CreateIntegerParam("AttachCameraImageQuantity", AttachCameraImage.NumberOfImages);
    p.CreateStringParam("AttachCameraImageCameras", AttachCameraImage.Cameras);
    p.CreateBytesParam("Playback", Playback.Serialize());
    p.CreateIntegerParam("SMSType", SMSType);
  });
}

TBytes TEventActionShowObjectsData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) { p.CreateStringParam("Objects", Objects); });
}

TBytes TEventActionPlaySoundData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateStringParam("Filename", Filename);
    p.CreateIntegerParam("RepeatType", RepeatType);
    p.CreateIntegerParam("PlayTime", PlayTime);
  });
}

TBytes TEventActionSendMessageData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) { p.CreateStringParam("MessageText", MessageText); });
}

TBytes TEventActionRequestAcknowledgeData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) { p.CreateBooleanParam("Mandatory", Mandatory); });
}

TBytes TEventActionCallPresetRecord::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateStringParam("Camera", Camera);
    p.CreateIntegerParam("Preset", Preset);
  });
}

TBytes TEventActionCallPresetData::Serialize() const {
  // Presets already holds a built list block made by SetPresets, so it is written as it is.
  return BlockBytesOrEmpty([&](TCommParams& p) { p.CreateBytesParam("Presets", std::span<const uint8_t>(Presets)); });
}

void TEventActionCallPresetData::SetPresets(std::span<const TEventActionCallPresetRecord> PresetsArray) {
  // Builds the list block here, so Serialize writes it without rebuilding.
  Presets = EventActionItemListBlock(PresetsArray);
}

TBytes TEventActionActivateOutputRecord::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateStringParam("DeviceName", DeviceName);
    p.CreateIntegerParam("DeviceType", DeviceType);
    p.CreateStringParam("Output", Output);
  });
}

TBytes TEventActionActivateOutputData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) { p.CreateBytesParam("Outputs", std::span<const uint8_t>(Outputs)); });
}

void TEventActionActivateOutputData::SetOutputs(std::span<const TEventActionActivateOutputRecord> OutputsArray) {
  // Same as SetPresets: the outputs list is kept as a built block.
  Outputs = EventActionItemListBlock(OutputsArray);
}

TBytes TEventActionHTTPRequestData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateIntegerParam("HTTPMethod", HTTPMethod);
    p.CreateStringParam("URL", URL);
    p.CreateStringParam("Username", Username);
    p.CreateStringParam("Password", Password);
    p.CreateStringParam("Data", Data);
  });
}

TBytes TEventActionCreateTimerData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) { p.CreateStringParam("Timers", Timers); });
}

TBytes TEventActionRecord::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    // The type travels as its keyword text, not its number.
    p.CreateStringParam("ActionType", EventActionTypeToKeyword(ActionType));
    p.CreateBytesParam("ActionData", std::span<const uint8_t>(ActionData));
    // ActionData and Schedule are stored blocks, written unchanged.
    p.CreateBytesParam("Schedule", std::span<const uint8_t>(Schedule));
  });
}

}  // namespace ostravix
