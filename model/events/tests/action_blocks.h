// Test helpers: the items of an action list block read back with the parameter block alone,
// and the wire blocks the converter's results and the sets' two forms are compared with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/serialization/comm_params.h"
#include "core/serialization/field_strings.h"
#include "model/tests/week_schedule_block.h"
#include "model/tests/wire_block.h"

namespace ostravix {

inline TCommParams ParseBlock(std::span<const uint8_t> bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes.data(), bytes.size())) << "not a parameter block";
  return params;
}

struct ActionItem {
  String ActionType;
  TBytes ActionData;
  TBytes Schedule;
};

// The "Count"/"Item1"... list: each item's bytes.
inline std::vector<TBytes> ListItems(std::span<const uint8_t> list) {
  TCommParams block = ParseBlock(list);
  std::vector<TBytes> items;
  const int32_t count = block.ReadIntegerParam("Count");
  for (int32_t i = 1; i <= count; ++i) items.push_back(block.ReadBytesParam("Item" + std::to_string(i)));
  return items;
}

inline std::vector<ActionItem> ActionItems(std::span<const uint8_t> actionList) {
  std::vector<ActionItem> actions;
  for (const TBytes& item : ListItems(actionList)) {
    TCommParams block = ParseBlock(item);
    actions.push_back(
        {block.ReadStringParam("ActionType"), block.ReadBytesParam("ActionData"), block.ReadBytesParam("Schedule")});
  }
  return actions;
}

// A field string of the given items.
inline String Pack(std::vector<String> items) { return PackStringList(items); }

inline TBytes ItemList(const std::vector<TBytes>& items) {
  WireBlock block;
  block.Integer("Count", static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) block.Bytes("Item" + std::to_string(i + 1), items[i]);
  return block.Build();
}

inline TBytes ActionItemBlock(const char* keyword, const TBytes& data, const TBytes& schedule) {
  return WireBlock().String("ActionType", keyword).Bytes("ActionData", data).Bytes("Schedule", schedule).Build();
}

// An old alarm-action text the converter refuses: an output entry whose type is not a number.
inline String RefusedOldActionText() {
  return Pack({"SA:" + Pack({"AT:1", "DSA:" + Pack({"CO:1", "REG0:" + Pack({"NO:relay", "TP:x", "ID:1"})})})});
}

// A set of event actions by its own codec, written from the wire layout.
inline TBytes OwnActionsBlock(const TBytes& actions, std::string_view groups, std::string_view users) {
  return WireBlock()
      .Bytes("Actions", actions)
      .String("ReceiversUserGroups", groups)
      .String("ReceiversUsers", users)
      .Build();
}

// A set of event actions by field list: "Actions", then "Receivers" nesting "UserGroups"
// and "Users".
inline TBytes FieldListActionsBlock(const TBytes& actions, std::string_view groups, std::string_view users) {
  return WireBlock()
      .Bytes("Actions", actions)
      .Bytes("Receivers", WireBlock().String("UserGroups", groups).String("Users", users).Build())
      .Build();
}

}  // namespace ostravix
