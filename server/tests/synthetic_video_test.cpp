/*
 * Writes the default scene to a temporary .mkv, decodes it and checks every frame. The checks are
 * the frame count (25 fps × 10 s = 250), the size, and greys just inside and outside each edge of
 * the square. The square must first appear at frame 50 (2.0 s × 25).
 */
#include "server/tests/synthetic_video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ostravix::test {
namespace {

// The end-to-end scene comes back exact: every frame, every grey, the square from 2.0 s.
TEST(SyntheticVideo, TheSceneDecodesBackExactly) {
  char path[] = "/tmp/ostravix-scene-XXXXXX.mkv";
  // The last 4 characters, ".mkv", are kept; only the X's are replaced.
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  const SyntheticScene scene;
  std::string error;
  ASSERT_TRUE(MakeSyntheticVideo(path, scene, error)) << error;

  int frames = 0, wrong = 0;
  ASSERT_TRUE(ReadVideoFrames(
      path,
      [&](const DecodedVideoFrame& f) {
        ++frames;
        if (f.Width != 640 || f.Height != 480) {
          ++wrong;
          return;
        }
        const bool square = scene.ShowsSquare(f.Index);
        // (399,200), (400,199), (460,230) and (430,260) lie one pixel past the square's left, top,
        // right and bottom edges and must stay background. (400,200) and (459,259) are its corner
        // pixels.
        const struct {
          int x, y, grey;
        } probes[] = {
            {0, 0, 100},     {639, 479, 100},  {399, 200, 100}, {400, 199, 100}, {460, 230, 100},
            {430, 260, 100}, {400, 200, square ? 140 : 100},    {459, 259, square ? 140 : 100},
        };
        for (const auto& p : probes) wrong += f.GreyAt(p.x, p.y) != p.grey;
      },
      error))
      << error;
  std::remove(path);
  EXPECT_EQ(frames, 250);
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(scene.ShowsSquare(49));
  EXPECT_TRUE(scene.ShowsSquare(50));
}

}  // namespace
}  // namespace ostravix::test
