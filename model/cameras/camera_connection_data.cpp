/*
 * Writes and reads a camera's connection settings as one block of three-letter keys. The PTZ
 * settings go into the same block as prefixed keys, and the profile goes in as a nested record.
 * The read takes the keys in its own order, which differs from the write for the LPR keys and
 * "PFE". The profile is read last, so its result becomes the answer.
 */
#include "model/cameras/camera_connection_data.h"

#include "core/serialization/record_serialization.h"
#include "model/events/block_bytes.h"

namespace ostravix {
namespace {

constexpr const char* kPTZPrefix = "PTZ";

}  // namespace

TBytes TCameraConnectionData::Serialize() const {
  return BlockBytesOrEmpty([this](TCommParams& block) {
    block.CreateStringParam("NAM", Name);
    block.CreateStringParam("MDL", Model);
    block.CreateStringParam("FWE", Firmware);
    block.CreateIntegerParam("VPT", VideoPort);
    block.CreateStringParam("ADS", Address);
    block.CreateIntegerParam("PRT", Port);
    block.CreateBooleanParam("SSL", UseSSL);
    block.CreateStringParam("USR", User);
    block.CreateStringParam("PWD", Password);
    block.CreateBytesParam("FGP", std::span<const uint8_t>(Fingerprint));
    block.CreateCardinalParam("TMO", Timeout);
    // Transport is written as its integer value. Reading narrows it back through uint8_t, so only
    // the low byte survives: a received 258 becomes 2.
    block.CreateIntegerParam("TPT", static_cast<int32_t>(Transport));
    block.CreateBytesParam("PFE", SerializeRecord(Profile));
    block.CreateBooleanParam("URY", UseRelay);
    block.CreateBooleanParam("URM", UseRelayMulticast);
    // PTZ writes its fields into this same block under the "PTZ" prefix, always in full mode.
    PTZ.SaveParams(block, kPTZPrefix, cdsFull);
    block.CreateStringParam("AID", AnalyticsCameraID);
    block.CreateIntegerParam("APT", AnalyticsProcessType);
    block.CreateIntegerParam("LPT", LPRProcessType);
    block.CreateStringParam("LID", LPRCameraID);
  });
}

bool TCameraConnectionData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    Name = block.ReadStringParam("NAM", true);
    Model = block.ReadStringParam("MDL", true);
    Firmware = block.ReadStringParam("FWE", true);
    VideoPort = block.ReadIntegerParam("VPT");
    Address = block.ReadStringParam("ADS", true);
    Port = block.ReadIntegerParam("PRT");
    UseSSL = block.ReadBooleanParam("SSL", true);
    User = block.ReadStringParam("USR", true);
    Password = block.ReadStringParam("PWD", true);
    Fingerprint = block.ReadBytesParam("FGP", true);
    Timeout = block.ReadCardinalParam("TMO");
    Transport = static_cast<TTransportType>(static_cast<uint8_t>(block.ReadIntegerParam("TPT")));
    UseRelay = block.ReadBooleanParam("URY", true);
    UseRelayMulticast = block.ReadBooleanParam("URM", true);
    PTZ.ReadParams(block, kPTZPrefix);
    AnalyticsCameraID = block.ReadStringParam("AID", true);
    AnalyticsProcessType = block.ReadIntegerParam("APT");
    LPRCameraID = block.ReadStringParam("LID", true);
    LPRProcessType = block.ReadIntegerParam("LPT");
    // Every other field has already been assigned by this point, so a profile that fails to read
    // still leaves them set while the answer is false.
    return DeserializeRecord(Profile, block.ReadBytesView("PFE", true));
  });
}

}  // namespace ostravix
