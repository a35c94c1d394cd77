/*
 * Keeps the last encoded input-data answer and rebuilds it only when the session name, error or
 * code differs from the last call's.
 */
#include "server/network/input_data_answer_frame.h"

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_network_commands.h"

namespace ostravix {

const TBytes& TInputDataAnswerFrame::FrameOf(const String& Name, TAnalyticsSessionError Error,
                                             TAnalyticsSessionInputDataResponseCode Code) {
  // An empty frame_ means nothing has been built yet, so the first call encodes even when its
  // error and code equal the defaults.
  if (!frame_.empty() && Error == error_ && Code == code_ && Name == name_) return frame_;
  TCommCommandAnalyticsSessionInputDataResponse command(Name, Error, Code);
  frame_ = EncodeCommandFrame(command);
  name_ = Name;
  error_ = Error;
  code_ = Code;
  return frame_;
}

}  // namespace ostravix
