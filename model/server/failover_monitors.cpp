/*
 * Builds and reads the failover monitor block and plugs it into the two commands that carry it as
 * one bytes parameter, then registers all ten monitor commands. Saving wraps the build so that a
 * raised error gives empty bytes. Loading reads keys by name, so its order can differ from the
 * writing order.
 */
#include "model/server/failover_monitors.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"
#include "model/registration/registration_params.h"

namespace ostravix {

TBytes TFailoverServerMonitorData::Serialize() const {
  return BlockBytesOrEmpty([this](TCommParams& block) {
    block.CreateBooleanParam("Active", Active);
    block.CreateStringParam("Name", Name);
    block.CreateStringParam("Description", Description);
    block.CreateStringParam("Address", Address);
    block.CreateIntegerParam("Port", Port);
    block.CreateStringParam("Password", Password);
    // Each action set nests as its own serialized bytes inside this block.
    block.CreateBytesParam("FailoverActions", FailoverActions.Serialize());
    block.CreateBytesParam("FailbackActions", FailbackActions.Serialize());
    block.CreateSingleParam("Latitude", Latitude);
    block.CreateSingleParam("Longitude", Longitude);
  });
}

// Not the writing order: the coordinates come before the action sets.
bool TFailoverServerMonitorData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    // The second argument true lets a key be absent; Port, Latitude and Longitude lack it and so
    // are required.
    Active = block.ReadBooleanParam("Active", true);
    Name = block.ReadStringParam("Name", true);
    Description = block.ReadStringParam("Description", true);
    Address = block.ReadStringParam("Address", true);
    Port = block.ReadIntegerParam("Port");
    Password = block.ReadStringParam("Password", true);
    Latitude = block.ReadSingleParam("Latitude");
    Longitude = block.ReadSingleParam("Longitude");
    // Neither action set's load result is checked, so a malformed set still leaves the monitor
    // load returning true.
    FailoverActions.Deserialize(block.ReadBytesView("FailoverActions", true));
    FailbackActions.Deserialize(block.ReadBytesView("FailbackActions", true));
    return true;
  });
}

bool TCommCommandFailoverServerMonitor::SaveParams(TCommParams& params) const {
  // Catches what the save raises, so the caller sees a failed build as false rather than as an
  // exception.
  try {
    return SaveDataAndResult(params, Data);
  } catch (const std::exception&) {
    return false;
  }
}

// Unlike SaveParams, nothing here catches an exception raised by the load.
bool TCommCommandFailoverServerMonitor::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandSetFailoverServerMonitor::SaveParams(TCommParams& params) const { return SaveDataParam(params, Data); }

bool TCommCommandSetFailoverServerMonitor::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

void RegisterFailoverLibraryCommands() {
  RegisterCommCommand<TCommCommandGetFailoverServerMonitorList>();
  RegisterCommCommand<TCommCommandFailoverServerMonitorList>();
  RegisterCommCommand<TCommCommandGetFailoverServerMonitor>();
  RegisterCommCommand<TCommCommandFailoverServerMonitor>();
  RegisterCommCommand<TCommCommandSetFailoverServerMonitor>();
  RegisterCommCommand<TCommCommandDelFailoverServerMonitors>();
  RegisterCommCommand<TCommCommandSetFailoverServerMonitorsActive>();
  RegisterCommCommand<TCommCommandFailoverServerMonitorResult>();
  RegisterCommCommand<TCommCommandGetFailoverServerMonitorsStatus>();
  RegisterCommCommand<TCommCommandFailoverServerMonitorsStatus>();
}

}  // namespace ostravix
