/*
 * Encodes and decodes the system-object commands that write their own keys, and registers all
 * sixteen command classes. Loaders read required keys inside a try, so any raised read becomes
 * false. Lists travel either as numbered Integer items under a "CO" count or as one Bytes
 * parameter built by the registration_params helpers.
 */
#include "model/registration/system_object_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "core/serialization/entry_count.h"
#include "model/registration/registration_params.h"

namespace ostravix {
namespace {

// Writes type i as the Integer "REC<i>", i counting from 0, so the count written beside it must be
// types.size().
void WriteTypeItems(TCommParams& params, const TSystemObjectTypeArray& types) {
  for (size_t i = 0; i < types.size(); ++i) {
    params.CreateIntegerParam(list_detail::ItemName(static_cast<int>(i)), types[i]);
  }
}

// Sizes types to count (the leading values stay), then reads every "REC<i>" as a required
// Integer.
void ReadTypeItems(TCommParams& params, int32_t count, TSystemObjectTypeArray& types) {
  // Entries past the old size are value-initialized; a failed item read raises with the vector
  // already resized and only earlier items replaced.
  types.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) types[i] = ReadEnumParam<TSystemObjectType>(params, list_detail::ItemName(i));
}

// The required 16-byte "RequestID", then the list "Objects"; false at the first failure.
template <class List>
bool LoadRequestAndList(TCommParams& params, TQUID& requestID, List& list, bool compressed) {
  // The try turns any exception from the identifier read into false as well, before the list is
  // touched.
  try {
    if (!ReadQUIDParam(params, "RequestID", requestID)) return false;
  } catch (const std::exception&) {
    return false;
  }
  return ReadListParam(params, "Objects", list, compressed);
}

}  // namespace

bool TCommCommandGetSystemObjects::SaveParams(TCommParams& params) const {
  // Keys go DTA, CO, RID, QRT, then the items; CO comes from Objects.size(), so the loader reads
  // exactly that many items.
  params.CreateIntegerParam("DTA", DataType);
  params.CreateIntegerParam("CO", static_cast<int32_t>(Objects.size()));
  WriteQUIDParam(params, "RID", RequestID);
  params.CreateIntegerParam("QRT", QueryType);
  WriteTypeItems(params, Objects);
  return true;
}

bool TCommCommandGetSystemObjects::LoadParams(TCommParams& params) {
  try {
    // Both enumerations are required: a missing or mistyped key raises, and the catch answers
    // false with RequestID and Objects unread.
    DataType = ReadEnumParam<TSystemObjectRegistrationGetSystemObjectsDataType>(params, "DTA");
    QueryType = ReadEnumParam<TSystemObjectQueryType>(params, "QRT");
    ReadQUIDParam(params, "RID", RequestID);  // optional: another length reads as all zero
    ReadTypeItems(params, ReadEntryCount(params, "CO", true, 0), Objects);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandSystemObjects::SaveParams(TCommParams& params) const {
  WriteQUIDParam(params, "RequestID", RequestID);
  // Compressed, matching the loader's compressed flag; a reader must inflate before deserializing.
  WriteListParam(params, "Objects", Objects, true);
  return true;
}

bool TCommCommandSystemObjects::LoadParams(TCommParams& params) {
  return LoadRequestAndList(params, RequestID, Objects, true);
}

// The identifier list here is stored uncompressed, unlike the object lists of the neighbouring
// commands.
bool TCommCommandGetSystemObject::SaveParams(TCommParams& params) const {
  WriteQUIDParam(params, "RequestID", RequestID);
  params.CreateIntegerParam("QueryType", QueryType);
  params.CreateIntegerParam("ObjectType", ObjectType);
  WriteListParam(params, "Objects", Objects, false);
  return true;
}

bool TCommCommandGetSystemObject::LoadParams(TCommParams& params) {
  // The && chain stops at the first failure, so later fields keep their previous values;
  // LoadEnumParam leaves a failed field unchanged.
  return LoadEnumParam(params, "QueryType", QueryType) && LoadEnumParam(params, "ObjectType", ObjectType) &&
         LoadRequestAndList(params, RequestID, Objects, false);
}

bool TCommCommandSystemObject::SaveParams(TCommParams& params) const {
  WriteQUIDParam(params, "RequestID", RequestID);
  WriteListParam(params, "Objects", Objects, true);
  // The result is appended last and its answer becomes this save's answer.
  return SaveRegistrationResult(params);
}

bool TCommCommandSystemObject::LoadParams(TCommParams& params) {
  // The result loads first; when it fails neither RequestID nor Objects is read.
  return LoadRegistrationResult(params) && LoadRequestAndList(params, RequestID, Objects, true);
}

bool TCommCommandSystemObjectRegistrationResult::SaveParams(TCommParams& params) const {
  WriteQUIDParam(params, "RequestID", RequestID);
  params.CreateStringParam("ObjectName", ObjectName);
  return SaveRegistrationResult(params);
}

bool TCommCommandSystemObjectRegistrationResult::LoadParams(TCommParams& params) {
  try {
    // A raise here lands in the catch; once read, the name stays set even when a later step
    // answers false.
    ObjectName = params.ReadStringParam("ObjectName");
    return LoadRegistrationResult(params) && ReadQUIDParam(params, "RequestID", RequestID);
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandSystemObjectGroups::SaveParams(TCommParams& params) const {
  params.CreateIntegerParam("GroupType", GroupType);
  WriteListParam(params, "Groups", Groups, true);
  return true;
}

bool TCommCommandSystemObjectGroups::LoadParams(TCommParams& params) {
  // GroupType first; the compressed group list is read only when it loaded.
  return LoadEnumParam(params, "GroupType", GroupType) && ReadListParam(params, "Groups", Groups, true);
}

bool TCommCommandSystemObjectGroup::SaveParams(TCommParams& params) const { return SaveDataAndResult(params, Data); }

bool TCommCommandSystemObjectGroup::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandSystemObjectGroupOK::SaveParams(TCommParams& params) const {
  params.CreateIntegerParam("GroupType", GroupType);
  // The group type is written before the result, and the save answers the result's answer.
  return SaveRegistrationResult(params);
}

bool TCommCommandSystemObjectGroupOK::LoadParams(TCommParams& params) {
  return LoadEnumParam(params, "GroupType", GroupType) && LoadRegistrationResult(params);
}

bool TCommCommandSetSystemObjectUpdateMonitor::SaveParams(TCommParams& params) const {
  params.CreateIntegerParam("CO", static_cast<int32_t>(Items.size()));
  WriteTypeItems(params, Items);
  return true;
}

bool TCommCommandSetSystemObjectUpdateMonitor::LoadParams(TCommParams& params) {
  try {
    // Same numbered-item layout as GetSystemObjects, but with no request identifier or query
    // fields.
    ReadTypeItems(params, ReadEntryCount(params, "CO", true, 0), Items);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Each call makes one class known by its command name, so a frame bearing that name can be built
// into it.
void RegisterSystemObjectsLibraryCommands() {
  RegisterCommCommand<TCommCommandGetSystemObjects>();
  RegisterCommCommand<TCommCommandSystemObjects>();
  RegisterCommCommand<TCommCommandGetSystemObject>();
  RegisterCommCommand<TCommCommandSystemObject>();
  RegisterCommCommand<TCommCommandSetSystemObjects>();
  RegisterCommCommand<TCommCommandDelSystemObjects>();
  RegisterCommCommand<TCommCommandSystemObjectRegistrationResult>();
  RegisterCommCommand<TCommCommandGetSystemObjectGroups>();
  RegisterCommCommand<TCommCommandSystemObjectGroups>();
  RegisterCommCommand<TCommCommandGetSystemObjectGroup>();
  RegisterCommCommand<TCommCommandSystemObjectGroup>();
  RegisterCommCommand<TCommCommandSetSystemObjectGroups>();
  RegisterCommCommand<TCommCommandDelSystemObjectGroup>();
  RegisterCommCommand<TCommCommandSystemObjectGroupOK>();
  RegisterCommCommand<TCommCommandSetSystemObjectUpdateMonitor>();
  RegisterCommCommand<TCommCommandSystemObjectUpdateNotification>();
}

}  // namespace ostravix
