/*
 * Checks that TInputDataAnswerFrame hands back an encoded input-data response equal to the one
 * built anew from the same name, error and code. Asking again for the same answer returns the very
 * frame stored before, by address. Any change of error, code or name, even in letter case only,
 * yields the new answer's frame.
 */
#include "server/network/input_data_answer_frame.h"

#include <gtest/gtest.h>

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_network_commands.h"

namespace ostravix {
namespace {

// The reference each FrameOf result must equal: a response command constructed and encoded
// directly.
TBytes BuiltAnew(const String& Name, TAnalyticsSessionError Error, TAnalyticsSessionInputDataResponseCode Code) {
  TCommCommandAnalyticsSessionInputDataResponse command(Name, Error, Code);
  return EncodeCommandFrame(command);
}

TEST(InputDataAnswerFrame, TheSameAnswerAgainGivesTheFrameBuiltBefore) {
  TInputDataAnswerFrame answers;
  const TBytes* first = &answers.FrameOf("Camera 1", seOK, sidOK);
  EXPECT_EQ(*first, BuiltAnew("Camera 1", seOK, sidOK));
  // Compared by address, not just by bytes: a name assembled at run time to the same text still
  // reaches the frame made for the first call.
  EXPECT_EQ(&answers.FrameOf(String("Camera ") + "1", seOK, sidOK), first);
}

// Each change from the answer before gives the frame built for the new answer.
TEST(InputDataAnswerFrame, AChangedResultOrNameGivesItsOwnFrame) {
  struct Case {
    const char* what;
    String name;
    TAnalyticsSessionError error;
    TAnalyticsSessionInputDataResponseCode code;
  };
  const Case cases[] = {
      {"a decoding error", "Camera 1", seErrorDecoding, sidErrorSessionError},
      {"a library error", "Camera 1", seLibraryError, sidErrorSessionError},
      {"another session", "Camera 2", seOK, sidOK},
      {"a name differing in case", "camera 1", seOK, sidOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TInputDataAnswerFrame answers;
    (void)answers.FrameOf("Camera 1", seOK, sidOK);
    EXPECT_EQ(answers.FrameOf(c.name, c.error, c.code), BuiltAnew(c.name, c.error, c.code));
    // Going back to the first answer after a changed one gives that answer's bytes again; only the
    // bytes are checked here, not whether it is the same stored object.
    EXPECT_EQ(answers.FrameOf("Camera 1", seOK, sidOK), BuiltAnew("Camera 1", seOK, sidOK));
  }
}

}  // namespace
}  // namespace ostravix
