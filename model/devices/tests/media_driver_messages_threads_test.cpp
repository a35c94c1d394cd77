#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "model/devices/media_driver_messages.h"

namespace ostravix {
namespace {

String FirstLanguage(std::string_view TextID) { return "first " + String(TextID); }
String SecondLanguage(std::string_view TextID) { return "second " + String(TextID); }

// The rebuild runs on whichever thread changes the language: a reader's copy never mixes
// texts of two builds.
TEST(MediaDriverMessagesThreadsTest, ReadersCopyWholeTablesWhileTheLanguageChanges) {
  BuildMediaDriverMessages(FirstLanguage);
  std::atomic<bool> done{false};
  std::thread changer([&] {
    for (int i = 0; i < 300; ++i) BuildMediaDriverMessages(i % 2 ? FirstLanguage : SecondLanguage);
    done = true;
  });
  int mixed = 0;
  while (!done) {
    const TMediaDriverMessages copy = MediaDriverMessages();
    const String prefix = copy[0].Msg.substr(0, copy[0].Msg.find(' '));
    for (const TMediaDriverMessage& message : copy) {
      if (message.Msg.rfind(prefix + " ", 0) != 0) ++mixed;
    }
  }
  changer.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace ostravix
