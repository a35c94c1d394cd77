/*
 * Checks the multicast delegate: handlers are identified by function, or by object and method, and
 * each is kept only once. Add, Insert and Remove answer the affected index or -1. Copies share one
 * handler list, and a notification neither skips nor repeats a handler when handlers change that
 * list, or drop the delegate itself, while it runs. The free functions and Listener methods only
 * append to the global call log, which each test's SetUp clears.
 */
#include "core/base/delegates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/numbered_name.h"

using namespace ostravix;

namespace {

std::vector<std::string> gCalls;

void First(int) { gCalls.push_back("first"); }
void Second(int) { gCalls.push_back("second"); }
void Third(int) { gCalls.push_back("third"); }

struct Listener {
  std::string name;
  void OnEvent(int value) { gCalls.push_back(name + std::to_string(value)); }
  void Other(int) { gCalls.push_back(name + "-other"); }
};

class DelegateTest : public testing::Test {
protected:
  void SetUp() override { gCalls.clear(); }
};

// Add answers the new index, or -1 for a pair already present; the same method on another object,
// or another method on the same object, counts as a new handler.
TEST_F(DelegateTest, HandlersAreKeptOnceAndCalledInOrder) {
  TDelegate<void(int)> delegate;
  Listener a{"a"};
  Listener b{"b"};
  EXPECT_EQ(delegate.Add(&First), 0);
  EXPECT_EQ(delegate.Add(&a, &Listener::OnEvent), 1);
  EXPECT_EQ(delegate.Add(&First), -1);
  EXPECT_EQ(delegate.Add(&a, &Listener::OnEvent), -1);
  EXPECT_EQ(delegate.Add(&b, &Listener::OnEvent), 2);  // same method, other object
  EXPECT_EQ(delegate.Add(&a, &Listener::Other), 3);    // same object, other method
  EXPECT_EQ(delegate.IndexOf({&b, &Listener::OnEvent}), 2);
  delegate(7);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "a7", "b7", "a-other"}));
}

// Insert and Remove answer the index they used, or -1 when the handler is already there or is
// missing.
TEST_F(DelegateTest, InsertAndRemoveAnswerIndexes) {
  TDelegate<void(int)> delegate;
  EXPECT_EQ(delegate.Remove(&First), -1);  // nothing added yet
  delegate.Add(&First);
  EXPECT_EQ(delegate.Insert(0, &Second), 0);
  EXPECT_EQ(delegate.Insert(0, &First), -1);
  EXPECT_EQ(delegate.Insert(7, &Third), 2);  // outside the list: appended
  EXPECT_EQ(delegate.Remove(&Second), 0);
  EXPECT_EQ(delegate.Remove(&Second), -1);
  delegate(0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "third"}));
}

// Items throws on any index outside the list, including index 0 on an empty delegate.
TEST_F(DelegateTest, ReadingABadIndexRaisesArgumentOutOfRange) {
  TDelegate<void(int)> delegate;
  EXPECT_THROW(delegate.Items(0), EArgumentOutOfRange);
  delegate.Add(&First);
  try {
    delegate.Items(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Argument out of range");
  }
}

// Adding through the copy shows up in the original, and iterating the original yields handlers
// that compare equal to one built from the same function.
TEST_F(DelegateTest, CopiesShareOneList) {
  TDelegate<void(int)> a;
  a.Add(&First);
  TDelegate<void(int)> b = a;
  b.Add(&Second);
  EXPECT_EQ(a.Count(), 2);
  std::vector<TDelegateHandler<int>> seen;
  for (auto handler : a) seen.push_back(handler);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1] == TDelegateHandler<int>(&Second));
}

// Handlers that change the list while a notification runs.
struct Mutator {
  TDelegate<void(int)>* delegate;
  std::string name;
  std::function<void(Mutator&)> action;
  void Handle(int) {
    gCalls.push_back(name);
    // std::exchange clears the action before it runs, so each mutator acts only once, and the
    // action runs from a temporary that stays alive while it executes.
    if (action) std::exchange(action, nullptr)(*this);
  }
};

// Trace for "removes an earlier one": m2 removes m0, which has already run, and m3 is still called
// exactly once. A handler inserted before the running one waits for the next notification, while
// one inserted or appended after it runs in this one.
TEST_F(DelegateTest, ChangesDuringANotificationSkipAndRepeatNothing) {
  struct Case {
    const char* label;
    int actor;  // which of m0..m3 acts
    std::function<void(TDelegate<void(int)>&, std::vector<Mutator>&)> act;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"removes itself", 1, [](auto& d, auto& m) { d.Remove(&m[1], &Mutator::Handle); }, {"m0", "m1", "m2", "m3"}},
      {"removes an earlier one", 2, [](auto& d, auto& m) { d.Remove(&m[0], &Mutator::Handle); }, {"m0", "m1", "m2", "m3"}},
      {"removes a later one", 1, [](auto& d, auto& m) { d.Remove(&m[2], &Mutator::Handle); }, {"m0", "m1", "m3"}},
      {"inserts before itself", 1, [](auto& d, auto&) { d.Insert(0, &First); }, {"m0", "m1", "m2", "m3"}},
      {"inserts after itself", 1, [](auto& d, auto&) { d.Insert(2, &First); }, {"m0", "m1", "first", "m2", "m3"}},
      {"appends", 3, [](auto& d, auto&) { d.Add(&First); }, {"m0", "m1", "m2", "m3", "first"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    gCalls.clear();
    TDelegate<void(int)> delegate;
    std::vector<Mutator> m;
    // All four mutators go into the vector before any is added to the delegate, so the element
    // addresses the delegate holds do not move when the vector grows.
    for (int i = 0; i < 4; ++i) m.push_back({&delegate, NumberedName("m", i), nullptr});
    for (auto& x : m) delegate.Add(&x, &Mutator::Handle);
    m[c.actor].action = [&](Mutator&) { c.act(delegate, m); };
    delegate(0);
    EXPECT_EQ(gCalls, c.calls);
  }
}

// The handler deletes the delegate and nulls the only pointer to it, and Second must still run
// after that.
TEST_F(DelegateTest, AHandlerMayDropTheDelegateItself) {
  auto* delegate = new TDelegate<void(int)>();
  struct Dropper {
    TDelegate<void(int)>** owner;
    void Handle(int) {
      gCalls.push_back("drop");
      delete *owner;
      *owner = nullptr;
    }
  } dropper{&delegate};
  delegate->Add(&dropper, &Dropper::Handle);
  delegate->Add(&Second);
  delegate->Invoke(1);  // the list outlives the delegate until the notification ends
  EXPECT_EQ(gCalls, (std::vector<std::string>{"drop", "second"}));
}

}  // namespace
