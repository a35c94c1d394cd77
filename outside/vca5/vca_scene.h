// What the stand-in sees in a picture: a background learnt from the first pictures, the
// regions that differ from it, and the objects those regions are tracked as from picture
// to picture. Small and deterministic: the same pictures give the same objects.
#pragma once

#include <cstdint>
#include <vector>

namespace vca5 {

// Pictures averaged into the background before anything is reported.
inline constexpr int kLearningPictures = 10;
// A pixel differs from the background when its three channels differ by more than this in
// all.
inline constexpr int kForegroundThreshold = 60;
// Centres kept per object, the current one included.
inline constexpr int kTrailLength = 10;

// A box in pixels, edges included.
struct TBox {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
  double CentreX() const { return (Left + Right) / 2.0; }
  double CentreY() const { return (Top + Bottom) / 2.0; }
};

// The area two boxes share, 0 when apart.
int64_t Overlap(const TBox& a, const TBox& b);

struct TRegion {
  TBox Box;
  int Pixels = 0;
};

struct TCentre {
  double X = 0, Y = 0;
};

struct TSceneObject {
  uint32_t Id = 0;
  TBox Box;
  int Pixels = 0;
  std::vector<TCentre> Trail;  // oldest first; the last is the current centre
  int Speed = 0;               // pixels per second, 0 when just seen
  // Where the centre has stayed within 2 pixels of since Since (local 100-ns time).
  TCentre Anchor;
  int64_t Since = 0;
};

class TScene {
public:
  // Width x height pictures of 24-bit pixels, rows of stride bytes.
  TScene(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  static int Stride(int width) { return (width * 3 + 3) & ~3; }

  // Takes one picture at local time now: while learning it adds to the background; then it
  // finds the regions of at least minimumPixels unlike the background and tracks them.
  void Analyse(const uint8_t* picture, int64_t now, int minimumPixels);

  bool Learning() const { return learnt_ < kLearningPictures; }
  const std::vector<TSceneObject>& Objects() const { return objects_; }
  // The ids of the objects the last picture lost.
  const std::vector<uint32_t>& Lost() const { return lost_; }
  // Share of the picture unlike the background in the last picture, in percent.
  int ForegroundPercent() const { return foregroundPercent_; }

private:
  void Learn(const uint8_t* picture);
  void FindRegions(const uint8_t* picture, int minimumPixels);
  void Track(int64_t now);

  int width_, height_;
  int learnt_ = 0;
  std::vector<uint32_t> sums_;       // per channel, while learning
  std::vector<uint8_t> background_;  // 3 bytes per pixel, no padding
  std::vector<uint8_t> mask_;
  std::vector<int32_t> labels_;
  std::vector<int32_t> stack_;
  std::vector<TRegion> regions_;
  std::vector<TSceneObject> objects_;
  std::vector<uint32_t> lost_;
  uint32_t nextId_ = 1;
  int64_t lastTime_ = 0;
  int foregroundPercent_ = 0;
};

}  // namespace vca5
