/*
 * Converts the I/O device record and its status record to and from flat key-value blocks.
 * Serialize writes the general, I/O, communication-event and scheduling groups in turn through the
 * local Save helpers. Deserialize gives ReadBlock a lambda that runs the matching Read helpers in
 * the same order, and a malformed block reads as empty. The status record uses spelled-out key
 * names and reads every key without the extra flag.
 */
#include "model/devices/io_device_data.h"

#include <string>

#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"

namespace ostravix {
namespace {

// VPorts writes and reads its own keys under this prefix, so both sides must pass the same one.
constexpr const char* kVirtualPortsPrefix = "VPT";
// The status loops index this array by IOPortStates.size(), so the status record can hold at most
// three port states.
constexpr const char* kIOPortKeys[] = {"IOPort0", "IOPort1", "IOPort2"};

// Short codes name the general group. The connection password is written as a plain String, like
// the other text fields.
void SaveGeneral(TCommParams& p, const TIODeviceDataGeneral& g) {
  p.CreateStringParam("GNO", g.Name);
  p.CreateStringParam("GDE", g.Description);
  p.CreateStringParam("GFB", g.Manufacturer);
  p.CreateStringParam("GMD", g.Model);
  p.CreateStringParam("GFM", g.Firmware);
  p.CreateIntegerParam("GNE", g.InputPorts);
  p.CreateIntegerParam("GNS", g.OutputPorts);
  p.CreateStringParam("GIP", g.ConnectionAddress);
  p.CreateIntegerParam("GPT", g.ConnectionPort);
  p.CreateStringParam("GUS", g.ConnectionUser);
  p.CreateStringParam("GSE", g.ConnectionPass);
  p.CreateBooleanParam("GSL", g.ConnectionUseSSL);
  p.CreateBooleanParam("GAT", g.Activate);
  p.CreateSingleParam("GLA", g.Latitude);
  p.CreateSingleParam("GLO", g.Longitude);
}

// Required values raise, ending the load; what was read before stays.
void ReadGeneral(TCommParams& p, TIODeviceDataGeneral& g) {
  g.Name = p.ReadStringParam("GNO", true);
  g.Description = p.ReadStringParam("GDE", true);
  g.Manufacturer = p.ReadStringParam("GFB", true);
  g.Model = p.ReadStringParam("GMD", true);
  g.Firmware = p.ReadStringParam("GFM", true);
  g.InputPorts = p.ReadIntegerParam("GNE");
  g.OutputPorts = p.ReadIntegerParam("GNS");
  g.ConnectionAddress = p.ReadStringParam("GIP", true);
  g.ConnectionPort = p.ReadIntegerParam("GPT");
  g.ConnectionUser = p.ReadStringParam("GUS", true);
  g.ConnectionPass = p.ReadStringParam("GSE", true);
  g.ConnectionUseSSL = p.ReadBooleanParam("GSL", true);
  g.Activate = p.ReadBooleanParam("GAT", true);
  g.Latitude = p.ReadSingleParam("GLA");
  g.Longitude = p.ReadSingleParam("GLO");
}

void SaveIO(TCommParams& p, const TIODeviceDataIO& io) {
  p.CreateStringParam("IOE", io.InputEvents);
  p.CreateIntegerParam("IOP", io.InputPooling);
  p.CreateIntegerParam("IOT", io.InputTimeout);
  p.CreateStringParam("IOS", io.OutputActions);
  // The virtual ports share this block, so their prefixed keys must not clash with the group codes
  // above.
  io.VPorts.SaveParams(p, kVirtualPortsPrefix);
}

void ReadIO(TCommParams& p, TIODeviceDataIO& io) {
  io.InputEvents = p.ReadStringParam("IOE", true);
  io.InputPooling = p.ReadIntegerParam("IOP");
  io.InputTimeout = p.ReadIntegerParam("IOT");
  io.OutputActions = p.ReadStringParam("IOS", true);
  io.VPorts.ReadParams(p, kVirtualPortsPrefix);
}

void SaveCommunication(TCommParams& p, const TIODeviceDataEventsCommunication& c) {
  p.CreateBooleanParam("EFV", c.Failure.Activate);
  p.CreateIntegerParam("EFFT", c.Failure.FailureTime);
  p.CreateBooleanParam("EFRT", c.Failure.Retrigger);
  // Each set of event actions is nested as its own serialized block under a single Bytes key.
  p.CreateBytesParam("EFEA", c.Failure.EventActions.Serialize());
  p.CreateBooleanParam("CRA", c.Restored.Activate);
  p.CreateBooleanParam("CRTF", c.Restored.TriggerOnFailureOnly);
  p.CreateBytesParam("CREV", c.Restored.EventActions.Serialize());
}

// A conversion error of an old action text raises, ending the load.
void ReadCommunication(TCommParams& p, TIODeviceDataEventsCommunication& c) {
  c.Failure.Activate = p.ReadBooleanParam("EFV", true);
  c.Failure.FailureTime = p.ReadIntegerParam("EFFT");
  c.Failure.Retrigger = p.ReadBooleanParam("EFRT", true);
  // The new form comes from the "EFEA" bytes. The older text form is read from "EFA", a key the
  // save never writes, so only blocks in the older form carry it.
  c.Failure.EventActions.Deserialize(p.ReadBytesView("EFEA", true), p.ReadStringParam("EFA", true), true);
  c.Restored.Activate = p.ReadBooleanParam("CRA", true);
  c.Restored.TriggerOnFailureOnly = p.ReadBooleanParam("CRTF", true);
  // One name, two forms: a String "CREV" reads as empty Bytes, then as the old text.
  c.Restored.EventActions.Deserialize(p.ReadBytesView("CREV", true), p.ReadStringParam("CREV", true), true);
}

}  // namespace

// All groups go into one flat block, so every key must be unique across groups.
TBytes TIODeviceData::Serialize() const {
  TCommParams block;
  SaveGeneral(block, General);
  SaveIO(block, IO);
  SaveCommunication(block, Events.Communication);
  block.CreateBytesParam("SEV", Schedulings.InputEvents);
  return block.ToBytes();
}

// The lambda always returns true, so the result depends on ReadBlock alone. A required read that
// raises ends the load partway through.
bool TIODeviceData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    ReadGeneral(block, General);
    ReadIO(block, IO);
    ReadCommunication(block, Events.Communication);
    // The input-event scheduling is kept as raw bytes and never parsed here.
    Schedulings.InputEvents = block.ReadBytesParam("SEV", true);
    return true;
  });
}

// With three port states, this writes the keys IOPort0, IOPort1 and IOPort2; with fewer states,
// fewer keys are written.
TBytes TIODeviceStatusData::Serialize() const {
  TCommParams block;
  block.CreateStringParam("Name", Name);
  block.CreateStringParam("Description", Description);
  block.CreateStringParam("Model", Model);
  block.CreateBooleanParam("Working", Working);
  block.CreateStringParam("IPAddress", IPAddress);
  block.CreateInt64Param("ActiveTime", ActiveTime);
  block.CreateInt64Param("InactivityTime", InactivityTime);
  for (size_t i = 0; i < IOPortStates.size(); ++i) block.CreateStringParam(kIOPortKeys[i], IOPortStates[i]);
  block.CreateIntegerParam("SchedulingState", SchedulingState);
  return block.ToBytes();
}

// The keys are read in the same order they are written. The port states are filled by index for as
// many entries as the array holds.
bool TIODeviceStatusData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    Name = block.ReadStringParam("Name");
    Description = block.ReadStringParam("Description");
    Model = block.ReadStringParam("Model");
    Working = block.ReadBooleanParam("Working");
    IPAddress = block.ReadStringParam("IPAddress");
    ActiveTime = block.ReadInt64Param("ActiveTime");
    InactivityTime = block.ReadInt64Param("InactivityTime");
    for (size_t i = 0; i < IOPortStates.size(); ++i) IOPortStates[i] = block.ReadStringParam(kIOPortKeys[i]);
    SchedulingState = block.ReadIntegerParam("SchedulingState");
    return true;
  });
}

}  // namespace ostravix
