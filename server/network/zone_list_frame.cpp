#include "server/network/zone_list_frame.h"

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_payload_commands.h"

namespace ostravix {

const TBytes& TZoneListFrame::FrameOf(const String& Name, const TAnalyticsZoneList& List) {
  TBytes list = List.Serialize();
  if (!frame_.empty() && Name == name_ && list == list_) return frame_;
  TCommCommandAnalyticsZoneList command(Name, List);
  frame_ = EncodeCommandFrame(command);
  name_ = Name;
  list_ = std::move(list);
  return frame_;
}

}  // namespace ostravix
