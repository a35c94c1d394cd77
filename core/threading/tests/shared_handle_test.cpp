/*
 * Tests TSharedHandle, which writes freshly allocated message identifiers into the caller's
 * variables and passes each posted or sent message to its handler along with the handle itself.
 * Only identifiers currently held in those variables are accepted. Exceptions thrown by the
 * handler are swallowed, and a destroyed handle drops its messages. Other tests cover the
 * per-handle identifier limit read from the settings, with its floor of ten, and the plain loop
 * handles from AllocateWindowLocked.
 */
#include "core/threading/shared_handle.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <stdexcept>
#include <vector>

#include "core/base/library_init.h"
#include "core/threading/window_allocation.h"
#include "platform/tests/temp_registry.h"

using namespace ostravix;

namespace {

TEST(SharedHandle, WritesDistinctIdentifiersAndAcceptsOnlyThoseItHolds) {
  uint32_t first = 0, second = 0;
  std::vector<TMessage> seen;
  TSharedHandle* senderSeen = nullptr;
  TSharedHandle handle({&first, &second}, [&](TSharedHandle* sender, TMessage& m) {
    senderSeen = sender;
    seen.push_back(m);
    return true;
  });
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(handle.MsgHandlersCount(), 2);

  // Greater than both allocated identifiers, so it cannot be one the handle holds.
  const uint32_t third = std::max(first, second) + 1;
  EXPECT_THROW(handle.PostMessage(third, 0, 0), EMessageNotRegistered);
  EXPECT_THROW(handle.SendMessage(third, 0, 0), EMessageNotRegistered);
  try {
    handle.PostMessage(third, 0, 0);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Message not registered");
  }

  EXPECT_TRUE(handle.PostMessage(second, 7, -3));
  EXPECT_TRUE(seen.empty());  // posted: runs when the owner pumps
  ProcessThreadMessages();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Msg, second);
  EXPECT_EQ(seen[0].WParam, 7u);
  EXPECT_EQ(seen[0].LParam, -3);
  EXPECT_EQ(senderSeen, &handle);

  // Sent on the owner thread: handled before SendMessage returns.
  EXPECT_TRUE(handle.SendMessage(first, 1, 2));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Msg, first);

  // The identifiers are checked through the caller's variables: their current values count.
  const uint32_t old = first;
  first = third;
  EXPECT_TRUE(handle.PostMessage(third, 0, 0));
  EXPECT_THROW(handle.PostMessage(old, 0, 0), EMessageNotRegistered);
  ProcessThreadMessages();
}

TEST(SharedHandle, HandlerExceptionsNeverReachTheSenderOrTheLoop) {
  uint32_t id = 0;
  int calls = 0;
  TSharedHandle handle({&id}, [&](TSharedHandle*, TMessage&) -> bool {
    ++calls;
    throw std::runtime_error("boom");
  });
  // The first of three handler calls comes from the send and the other two from the posts. None of
  // the exceptions escapes.
  EXPECT_NO_THROW(handle.SendMessage(id, 0, 0));
  handle.PostMessage(id, 0, 0);
  handle.PostMessage(id, 0, 0);
  ProcessThreadMessages();
  EXPECT_EQ(calls, 3);
}

// The handler frees its own handle while a second posted message is still queued. That message
// must be dropped, leaving one call.
TEST(SharedHandle, MessagesToADestroyedHandleAreDroppedEvenFromItsOwnHandler) {
  uint32_t id = 0;
  int calls = 0;
  std::unique_ptr<TSharedHandle> handle;
  handle = std::make_unique<TSharedHandle>(TMessageArray{&id}, [&](TSharedHandle*, TMessage&) {
    ++calls;
    handle.reset();  // the handle frees itself; ASan checks nothing touches it afterwards
    return true;
  });
  TSharedHandle* raw = handle.get();
  raw->PostMessage(id, 0, 0);
  raw->PostMessage(id, 0, 0);
  ProcessThreadMessages();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(handle, nullptr);

  // An empty handler is enough for the handle to check posts and sends after Destroy.
  TSharedHandle destroyed({&id}, {});
  destroyed.Destroy();
  destroyed.Destroy();  // a second time does nothing
  EXPECT_FALSE(destroyed.PostMessage(id, 0, 0));
  EXPECT_FALSE(destroyed.SendMessage(id, 0, 0));
}

// ProcessThreadMessages keeps going until the queue is empty. One post leads to three calls
// because each handler call posts again until calls reaches 3.
TEST(SharedHandle, ProcessThreadMessagesRunsWhatHandlersPostMeanwhile) {
  uint32_t id = 0;
  int calls = 0;
  TSharedHandle handle({&id}, [&](TSharedHandle* sender, TMessage& m) {
    if (++calls < 3) sender->PostMessage(m.Msg, 0, 0);
    return true;
  });
  handle.PostMessage(id, 0, 0);
  ProcessThreadMessages();
  EXPECT_EQ(calls, 3);
}

class MaxMsgPerHandleTest : public testing::Test {
protected:
  // Restores 100, the value used when the setting is absent.
  ~MaxMsgPerHandleTest() override { SetMaxMsgPerHandle(100); }
  TempRegistry registry_;
};

TEST_F(MaxMsgPerHandleTest, ReadFromTheSettingsWithAFloorOfTen) {
  struct Case {
    std::optional<int> stored;  // nullopt: no value
    int expected;
  };
  // An absent value gives 100, values under 10 (even negative ones) give 10, and anything else is
  // taken as stored.
  const Case cases[] = {{std::nullopt, 100}, {5, 10}, {-1, 10}, {10, 10}, {250, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    Registry registry(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey("Software\\Quorvane\\Global\\Handles", true));
    if (c.stored) {
      registry.WriteInteger("MaxMsgPerHandle", *c.stored);
    } else {
      registry.DeleteValue("MaxMsgPerHandle");
    }
    // Setting 42 first ensures each case shows the value just read, not one left over from the
    // previous case.
    SetMaxMsgPerHandle(42);
    ApplyMaxMsgPerHandleSetting();
    EXPECT_EQ(MaxMsgPerHandle(), c.expected);
  }
}

// InitializeLibraries applies the stored setting by itself.
TEST_F(MaxMsgPerHandleTest, ReadWhenTheLibrariesAreInitialized) {
  Registry registry(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey("Software\\Quorvane\\Global\\Handles", true));
  ASSERT_TRUE(registry.WriteInteger("MaxMsgPerHandle", 250));
  InitializeLibraries();
  EXPECT_EQ(MaxMsgPerHandle(), 250);
  FinalizeLibraries(false);
}

TEST_F(MaxMsgPerHandleTest, AHandleCarriesNoMoreIdentifiersThanTheLimit) {
  // 3 is raised to the floor of 10.
  SetMaxMsgPerHandle(3);
  EXPECT_EQ(MaxMsgPerHandle(), 10);
  std::vector<uint32_t> ids(11, 0);
  TMessageArray pointers;
  for (uint32_t& id : ids) pointers.push_back(&id);
  // Eleven identifiers are over the limit, so construction raises before any identifier is
  // written.
  EXPECT_THROW(TSharedHandle(pointers, {}), ETooManyMessageHandlers);
  EXPECT_EQ(ids[0], 0u);  // nothing was allocated
  pointers.pop_back();
  TSharedHandle handle(pointers, {});
  EXPECT_EQ(handle.MsgHandlersCount(), 10);
}

// AllocateWindowLocked gives a handle on this thread's loop that passes each message number to the
// callback.
TEST(WindowAllocation, AllocatesAPlainHandleOnTheCallingThreadsLoop) {
  int calls = 0;
  const LoopHandle window = AllocateWindowLocked([&](uint32_t msg, uintptr_t, intptr_t) { calls += int(msg); });
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(MessageLoop::Post(window, 4, 0, 0));
  ProcessThreadMessages();
  EXPECT_EQ(calls, 4);
  MessageLoop::Post(window, 4, 0, 0);
  // Deallocation drops the message already queued, and later posts to that handle fail.
  // Deallocating 0 is accepted.
  DeallocateWindowLocked(window);
  ProcessThreadMessages();
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(MessageLoop::Post(window, 4, 0, 0));
  DeallocateWindowLocked(0);
}

}  // namespace
