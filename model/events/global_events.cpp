/*
 * Encodes a global event as one block of short keys, with its event actions nested as their own
 * block. Connects that block to the commands that carry an event, with or without a registration
 * result. Serialize lets exceptions pass to the caller, while Deserialize goes through ReadBlock,
 * which reads malformed bytes as an empty block.
 */
#include "model/events/global_events.h"

#include "core/protocol/command_mapping.h"
#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"
#include "model/registration/registration_params.h"

namespace ostravix {

TBytes TGlobalEventData::Serialize() const {
  TCommParams block;
  block.CreateBooleanParam("GAC", Active);
  block.CreateStringParam("GNA", Name);
  block.CreateStringParam("GDE", Description);
  block.CreateSingleParam("GLA", Latitude);
  block.CreateSingleParam("GLO", Longitude);
  // The nested actions block comes from TEventActions::Serialize, which gives empty bytes if its
  // own build raised, so this key is still written.
  block.CreateBytesParam("GEA", EventActions.Serialize());
  block.CreateStringParam("GUR", UserRights);
  block.CreateStringParam("GUG", UserGroupRights);
  return block.ToBytes();
}

bool TGlobalEventData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    Active = block.ReadBooleanParam("GAC", true);
    Name = block.ReadStringParam("GNA", true);
    Description = block.ReadStringParam("GDE", true);
    // The coordinates are read without the optional flag. An event without them stops the load
    // here, with Active, Name and Description already replaced.
    Latitude = block.ReadSingleParam("GLA");
    Longitude = block.ReadSingleParam("GLO");
    // The actions' Boolean answer is dropped, so actions that fail to read never make the event's
    // load fail.
    EventActions.Deserialize(block.ReadBytesView("GEA", true));
    UserRights = block.ReadStringParam("GUR", true);
    UserGroupRights = block.ReadStringParam("GUG", true);
    return true;
  });
}

bool TCommCommandGlobalEvent::SaveParams(TCommParams& params) const { return SaveDataAndResult(params, Data); }

bool TCommCommandGlobalEvent::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandSetGlobalEvent::SaveParams(TCommParams& params) const {
  // The result is always true: a failure to write reaches the caller only as an exception.
  WriteDataParam(params, Data);
  return true;
}

bool TCommCommandSetGlobalEvent::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

void RegisterGlobalEventsLibraryCommands() {
  RegisterCommCommand<TCommCommandGetGlobalEventList>();
  RegisterCommCommand<TCommCommandGlobalEventList>();
  RegisterCommCommand<TCommCommandGetGlobalEvent>();
  RegisterCommCommand<TCommCommandGlobalEvent>();
  RegisterCommCommand<TCommCommandSetGlobalEvent>();
  RegisterCommCommand<TCommCommandDelGlobalEvents>();
  RegisterCommCommand<TCommCommandGlobalEventOK>();
  RegisterCommCommand<TCommCommandSetGlobalEventActive>();
  RegisterCommCommand<TCommCommandSetGlobalEventObjectsRights>();
  RegisterCommCommand<TCommCommandTriggerGlobalEvent>();
}

}  // namespace ostravix
