/*
 * Averages the first kLearningPictures pictures into a per-pixel background, then, for each later
 * picture, marks the pixels that differ from it, groups them into 8-connected regions and matches
 * those regions to the previous picture's objects by box overlap. Analyse is the only entry point,
 * and learning pictures produce no regions or objects. Each object carries an id, a trail of
 * centres, a speed from its last two centres and the time its centre last moved more than 2
 * pixels. The mask_ and labels_ buffers are sized once in the constructor and reused for every
 * picture.
 */
#include "outside/vca5/vca_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vca5 {

// Edges are included, hence the +1: boxes spanning x 0..4 and 3..9 share w = 4 - 3 + 1 = 2
// columns. Apart boxes give w or h <= 0 and so 0, and the product is taken in 64 bits.
int64_t Overlap(const TBox& a, const TBox& b) {
  const int w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left) + 1;
  const int h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top) + 1;
  return w > 0 && h > 0 ? int64_t(w) * h : 0;
}

// The sums_ array holds three 32-bit sums per pixel, so ten pictures of at most 255 per channel
// never come near overflow.
TScene::TScene(int width, int height)
    : width_(width),
      height_(height),
      sums_(size_t(width) * height * 3, 0),
      mask_(size_t(width) * height, 0),
      labels_(size_t(width) * height, 0) {}

// While learning, neither FindRegions nor Track runs, so Objects() stays empty. Setting lastTime_
// anyway means the first speed after learning is measured from the last learning picture.
void TScene::Analyse(const uint8_t* picture, int64_t now, int minimumPixels) {
  if (Learning()) {
    Learn(picture);
    lastTime_ = now;
    return;
  }
  FindRegions(picture, std::max(minimumPixels, 1));
  Track(now);
  lastTime_ = now;
}

void TScene::Learn(const uint8_t* picture) {
  // Rows are padded to a multiple of 4 bytes (width 5 gives 15 bytes, stride 16); only width * 3
  // bytes per row are summed, so the padding is skipped.
  const int stride = Stride(width_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = picture + size_t(y) * stride;
    uint32_t* sum = sums_.data() + size_t(y) * width_ * 3;
    for (int i = 0; i < width_ * 3; ++i) sum[i] += row[i];
  }
  // The background is the truncated mean of the sums. The sums are then released because learnt_
  // stays at kLearningPictures and Learning() never returns true again.
  if (++learnt_ < kLearningPictures) return;
  background_.resize(sums_.size());
  for (size_t i = 0; i < sums_.size(); ++i) background_[i] = uint8_t(sums_[i] / kLearningPictures);
  sums_.clear();
  sums_.shrink_to_fit();
}

void TScene::FindRegions(const uint8_t* picture, int minimumPixels) {
  const int stride = Stride(width_);
  int64_t foreground = 0;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = picture + size_t(y) * stride;
    const uint8_t* back = background_.data() + size_t(y) * width_ * 3;
    uint8_t* mask = mask_.data() + size_t(y) * width_;
    for (int x = 0; x < width_; ++x) {
      // This is the sum of three absolute channel differences, 0..765. Differences of 20, 25 and
      // 16 give 61, which is above kForegroundThreshold, so the pixel is foreground.
      const int d = std::abs(row[3 * x] - back[3 * x]) + std::abs(row[3 * x + 1] - back[3 * x + 1]) +
                    std::abs(row[3 * x + 2] - back[3 * x + 2]);
      mask[x] = d > kForegroundThreshold;
      foreground += mask[x];
    }
  }
  // The share is truncated: 1999 foreground pixels out of 100000 give 1.
  foregroundPercent_ = int(foreground * 100 / (int64_t(width_) * height_));

  // Regions of 8-connected foreground pixels, in scan order of their first pixel.
  std::fill(labels_.begin(), labels_.end(), 0);
  regions_.clear();
  // Each unlabelled foreground pixel starts a flood fill with an explicit stack. A pixel is
  // labelled when pushed, so it is pushed only once. Labels only mark pixels already taken; after
  // the erase below they no longer match indices in regions_.
  for (int start = 0; start < width_ * height_; ++start) {
    if (!mask_[size_t(start)] || labels_[size_t(start)] != 0) continue;
    TRegion region;
    region.Box = {start % width_, start / width_, start % width_, start / width_};
    const int label = int(regions_.size()) + 1;
    labels_[size_t(start)] = label;
    stack_.assign(1, start);
    while (!stack_.empty()) {
      const int at = stack_.back();
      stack_.pop_back();
      const int x = at % width_, y = at / width_;
      ++region.Pixels;
      region.Box.Left = std::min(region.Box.Left, x);
      region.Box.Right = std::max(region.Box.Right, x);
      region.Box.Top = std::min(region.Box.Top, y);
      region.Box.Bottom = std::max(region.Box.Bottom, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
          const size_t n = size_t(ny) * width_ + nx;
          if (mask_[n] && labels_[n] == 0) {
            labels_[n] = label;
            stack_.push_back(int(n));
          }
        }
      }
    }
    regions_.push_back(region);
  }
  // Small regions are filtered only after labelling, so each is dropped whole rather than split.
  std::erase_if(regions_, [&](const TRegion& r) { return r.Pixels < minimumPixels; });
}

void TScene::Track(int64_t now) {
  // Each region takes the id of the previous object it overlaps most; when two regions
  // claim one object, the one overlapping it more keeps the id and the other is new.
  std::vector<int> claim(regions_.size(), -1);
  std::vector<int64_t> claimArea(regions_.size(), 0);
  // Each region claims the earliest object with the strictly largest overlap; a region overlapping
  // no object keeps -1 and becomes a new object.
  for (size_t r = 0; r < regions_.size(); ++r) {
    for (size_t o = 0; o < objects_.size(); ++o) {
      const int64_t area = Overlap(regions_[r].Box, objects_[o].Box);
      if (area > claimArea[r]) {
        claim[r] = int(o);
        claimArea[r] = area;
      }
    }
  }
  for (size_t r = 0; r < regions_.size(); ++r) {
    for (size_t s = 0; s < regions_.size() && claim[r] >= 0; ++s) {
      // Ties go to the lower region index. If regions 0 and 1 both overlap object 3 by 40, region
      // 1 loses the claim; with 40 against 50, region 0 loses instead.
      if (s != r && claim[s] == claim[r] && (claimArea[s] > claimArea[r] || (claimArea[s] == claimArea[r] && s < r))) {
        claim[r] = -1;
      }
    }
  }

  // Times are in 100-ns units. Pictures 0.04 s apart with a centre moved 2 pixels give a speed of
  // 50 pixels per second.
  const double seconds = double(now - lastTime_) / 1e7;
  std::vector<TSceneObject> next;
  std::vector<bool> kept(objects_.size(), false);
  for (size_t r = 0; r < regions_.size(); ++r) {
    TSceneObject object;
    const TCentre centre{regions_[r].Box.CentreX(), regions_[r].Box.CentreY()};
    if (claim[r] >= 0) {
      kept[size_t(claim[r])] = true;
      // Moving out of objects_ is fine because the lost_ loop below reads only the objects no
      // region kept.
      object = std::move(objects_[size_t(claim[r])]);
      const TCentre last = object.Trail.back();
      const double moved = std::hypot(centre.X - last.X, centre.Y - last.Y);
      object.Speed = seconds > 0 ? int(std::min(moved / seconds, 65534.0)) : 0;
      // The test is against the anchor, not the last centre, so slow drift adds up. With the
      // anchor at x 10 and centres 11, 12, 13, the third picture exceeds 2 and resets Since.
      if (std::abs(centre.X - object.Anchor.X) > 2 || std::abs(centre.Y - object.Anchor.Y) > 2) {
        object.Anchor = centre;
        object.Since = now;
      }
    } else {
      // Ids come from a counter that only grows, so a lost object's id is not reused.
      object.Id = nextId_++;
      object.Anchor = centre;
      object.Since = now;
    }
    object.Box = regions_[r].Box;
    object.Pixels = regions_[r].Pixels;
    object.Trail.push_back(centre);
    // The trail keeps the newest kTrailLength centres by dropping the oldest.
    if (object.Trail.size() > size_t(kTrailLength)) object.Trail.erase(object.Trail.begin());
    next.push_back(std::move(object));
  }
  // Lost ids include objects whose region lost a tie, as well as objects that no region
  // overlapped.
  lost_.clear();
  for (size_t o = 0; o < objects_.size(); ++o) {
    if (!kept[o]) lost_.push_back(objects_[o].Id);
  }
  objects_ = std::move(next);
}

}  // namespace vca5
