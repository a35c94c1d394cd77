// An object that counts its live instances, for tests of containers that own what they
// hold (ASan reports a double free or a leak on top).
#pragma once

namespace ostravix::testing_support {

struct Tracked {
  explicit Tracked(int* live) : live(live) { ++*live; }
  ~Tracked() { --*live; }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  int* live;
};

}  // namespace ostravix::testing_support
