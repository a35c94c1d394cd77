// Interfaces share nothing: two of them rendering and mapping on two threads at once get
// what each gets alone.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "outside/lens_sdk.h"
#include "outside/tests/lens_model.h"
#include "outside/tests/lens_picture.h"

namespace {

using namespace lens_model;

// Renders a sweep of positions with one lens; answers every output picture and position.
std::vector<uint8_t> Sweep(int lens, uint32_t camera) {
  const Fisheye fish{kLenses[lens], CameraAt(camera), 160, 120};
  LaidPicture input(DirectionPicture(fish, 3), {}), output(48, 32, 3);
  IMV_CameraInterface c;
  std::vector<uint8_t> result;
  if (c.SetLens(kLenses[lens].name) != IMV_OK ||
      c.SetVideoParams(input.Buffer(), output.Buffer(), 24, IMV_VIEW_PTZ, camera) != IMV_OK) {
    return result;
  }
  for (float pan = -90; pan < 90; pan += 10) {  // in front of a wall camera too
    float tilt = camera == IMV_CAMERA_CEILING ? -50.0f : 30.0f, zoom = 70;
    float answerPan = 0, answerTilt = 0;
    if (c.SetPosition(&pan, &tilt, &zoom, 0, 0) != IMV_OK || c.Update() != IMV_OK ||
        c.GetPositionFromOutputVideoPoint(24, 16, &answerPan, &answerTilt) != IMV_OK) {
      return {};
    }
    result.insert(result.end(), output.Memory(), output.Memory() + output.Size());
    result.push_back(uint8_t(answerPan));
    result.push_back(uint8_t(answerTilt));
  }
  return result;
}

TEST(LensSDKThreads, TwoInterfacesWorkAtOnce) {
  const std::vector<uint8_t> alone[2] = {Sweep(0, IMV_CAMERA_CEILING), Sweep(2, IMV_CAMERA_WALL)};
  ASSERT_FALSE(alone[0].empty());
  ASSERT_FALSE(alone[1].empty());
  std::vector<uint8_t> together[2];
  std::thread first([&] { together[0] = Sweep(0, IMV_CAMERA_CEILING); });
  std::thread second([&] { together[1] = Sweep(2, IMV_CAMERA_WALL); });
  first.join();
  second.join();
  EXPECT_EQ(together[0], alone[0]);
  EXPECT_EQ(together[1], alone[1]);
}

}  // namespace
