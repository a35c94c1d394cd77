// Session names longer than any session may have (255 characters), in the commands that
// name a session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/network/tests/network_sessions_fixture.h"

namespace ostravix {
namespace {

using namespace testing_support;

using SessionNames = NetworkSessionsFixture;

// A name longer than any session's (255 characters) in a command that names a session is
// answered as a name no session has, with its first 255 characters: a set-counter not at
// all. One whose bytes show it (more than 765) is answered before its frame is read: so a
// block that would not read (which closes the connection) does not matter.
TEST_F(SessionNames, ANameLongerThanAnySessionsIsAnsweredAsNoSessionsWithItsFirstCharacters) {
  auto client = LoggedIn(aalControl);
  const TAnalyticsEngineConfigurationDataQuorvane data;
  EXPECT_EQ(Ask(*client, Create("kept", data)), "kept crcOK seOK");
  // The frame of Command naming the session Name; Unreadable announces one entry more than
  // its block holds.
  const auto named = [](std::string_view Command, const String& Name, bool Unreadable) {
    TCommParams params;
    params.CreateStringParam("Name", Name);
    params.CreateIntegerParam("ID", 1);
    params.CreateIntegerParam("Value", 1);
    TBytes block = params.ToBytes();
    if (Unreadable) ++block[1];
    std::string frame = "\xD1\x51\xF0\x27";
    const auto be32 = [&](size_t Value) {
      for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(char(Value >> shift));
    };
    be32(Command.size() + block.size() + kCommandFrameOverhead - 8);
    frame += char(1);
    frame += char(Command.size());
    frame += Command;
    be32(block.size());
    return frame + std::string(block.begin(), block.end());
  };
  struct Case {
    String name;
    bool unreadable;
  };
  const String wide = std::string(255, 'w') + "\xE2\x82\xAC";   // 256 characters in 258 bytes
  const String huge = std::string(64 * 1024, 'h');            // more bytes than any name takes
  const String cut = std::string(255, 'w'), hugeCut = std::string(255, 'h');
  TCommCommandAnalyticsGetServerHealth request;
  const std::string health = FrameText(request);
  ::testing::internal::CaptureStderr();
  for (const Case& c : {Case{wide, false}, Case{huge, false}, Case{huge, true}}) {
    const String& answered = c.name == wide ? cut : hugeCut;
    SCOPED_TRACE(c.name.size());
    EXPECT_EQ(Ask(*client, named(CommandNameOf<TCommCommandAnalyticsDeleteSession>(), c.name, c.unreadable)),
              answered + " True ");
    EXPECT_EQ(Ask(*client, named(CommandNameOf<TCommCommandAnalyticsSessionInputData>(), c.name, c.unreadable)),
              answered + " sidErrorSessionNotFound seOK");
    EXPECT_EQ(Ask(*client, named(CommandNameOf<TCommCommandAnalyticsSessionSetCounter>(), c.name, c.unreadable) +
                               health),
              "  ");  // the health answer: the counter set has none
    EXPECT_EQ(Ask(*client, Create(c.name, data)), answered + " crcErrorCreatingConfigData seOK");
  }
  EXPECT_FALSE(client->closed);
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"Session \"" + cut.substr(0, 64) + "\" refused: its name is longer than 255 "
                                     "characters"});
  EXPECT_EQ(Interface().Sessions().Count, 1);
}

}  // namespace
}  // namespace ostravix
