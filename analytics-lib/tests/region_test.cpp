#include "analytics-lib/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace ostravix::analytics {
namespace {

// The definition, pixel by pixel: (x, y) is inside when the edges that cross row y (each
// covering the rows from its upper end up to, not including, its lower end) at or left of
// x wind round it; rows and columns outside 0..rows-1 and 0..kRegionLimit-1 are outside.
bool InsideByDefinition(const std::vector<RegionPoint>& polygon, int x, int y, int rows = kRegionLimit) {
  if (x < 0 || y < 0 || x >= kRegionLimit || y >= rows) return false;
  int winding = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const RegionPoint& a = polygon[i];
    const RegionPoint& b = polygon[(i + 1) % polygon.size()];
    const bool down = a.y <= y && y < b.y;
    const bool up = b.y <= y && y < a.y;
    if (!down && !up) continue;
    // (x - crossing) * dy, whose sign says on which side of the crossing x lies.
    const int64_t dy = int64_t(b.y) - a.y;
    const int64_t side = (int64_t(x) - a.x) * dy - (int64_t(y) - a.y) * (int64_t(b.x) - a.x);
    if (dy > 0 ? side >= 0 : side <= 0) winding += down ? 1 : -1;
  }
  return winding != 0;
}

// Compares the region with the definition over a window; returns the pixels inside it.
int64_t ExpectMatchesDefinition(const Region& region, const std::vector<RegionPoint>& polygon, int x0, int y0,
                                int x1, int y1, int rows = kRegionLimit) {
  int64_t inside = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const bool expected = InsideByDefinition(polygon, x, y, rows);
      inside += expected;
      if (region.Contains(x, y) != expected) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") should be " << (expected ? "inside" : "outside");
        return inside;
      }
    }
  }
  return inside;
}

using Spans = std::vector<std::pair<int, int>>;

// The definition row by row, testing every edge on every row: the spans of the pixels that
// the edges crossing row y at or left of them wind round, clipped to the region's columns.
Spans RowByDefinition(const std::vector<RegionPoint>& polygon, int y) {
  std::vector<std::pair<int64_t, int>> crossings;  // first column at or right of the edge, direction
  for (size_t i = 0; i < polygon.size(); ++i) {
    const RegionPoint& a = polygon[i];
    const RegionPoint& b = polygon[(i + 1) % polygon.size()];
    if (!(a.y <= y && y < b.y) && !(b.y <= y && y < a.y)) continue;
    // x = num / den exactly, den > 0; the column is its ceiling.
    const int64_t dy = int64_t(b.y) - a.y, den = dy > 0 ? dy : -dy;
    const int64_t num = (int64_t(a.x) * dy + (int64_t(y) - a.y) * (int64_t(b.x) - a.x)) * (dy > 0 ? 1 : -1);
    const int64_t column = num / den + (num % den > 0 ? 1 : 0);
    crossings.emplace_back(column, dy > 0 ? 1 : -1);
  }
  std::sort(crossings.begin(), crossings.end());
  Spans spans;
  int winding = 0;
  for (size_t i = 0; i + 1 < crossings.size(); ++i) {
    winding += crossings[i].second;
    const int from = int(std::clamp<int64_t>(crossings[i].first, 0, kRegionLimit));
    const int to = int(std::clamp<int64_t>(crossings[i + 1].first, 0, kRegionLimit));
    if (winding == 0 || from >= to) continue;
    if (!spans.empty() && spans.back().second == from) {
      spans.back().second = to;
    } else {
      spans.emplace_back(from, to);
    }
  }
  return spans;
}

// Compares every row of the region with the definition; false, with a failure said, at the
// first that differs.
bool MatchesRowByRow(const Region& region, const std::vector<RegionPoint>& polygon, int rows) {
  for (int y = -1; y <= rows; ++y) {
    const std::span<const std::pair<int, int>> row = region.Row(y);
    const Spans expected = y < 0 || y >= rows ? Spans() : RowByDefinition(polygon, y);
    if (Spans(row.begin(), row.end()) != expected) {
      ADD_FAILURE() << "row " << y << " differs";
      return false;
    }
  }
  return true;
}

std::vector<RegionPoint> RandomPolygon(std::mt19937& random, int points, int from, int to) {
  std::uniform_int_distribution<int> coordinate(from, to);
  std::vector<RegionPoint> polygon;
  for (int i = 0; i < points; ++i) polygon.push_back({coordinate(random), coordinate(random)});
  return polygon;
}

TEST(RegionTest, RectangleHoldsLeftAndTopEdgesButNotRightAndBottom) {
  const Region r = Region::Rectangle(10, 20, 30, 25);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29, 24));
  EXPECT_FALSE(r.Contains(30, 20));
  EXPECT_FALSE(r.Contains(10, 25));
  EXPECT_FALSE(r.Contains(9, 22));
  EXPECT_EQ(r.Area(), 20 * 5);
}

TEST(RegionTest, PolygonRectangleEqualsRectangleRegion) {
  const std::vector<RegionPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Region polygon = Region::Polygon(square);
  EXPECT_EQ(polygon.Area(), 100);
  EXPECT_TRUE(polygon.Contains(0, 0));
  EXPECT_TRUE(polygon.Contains(9, 9));
  EXPECT_FALSE(polygon.Contains(10, 5));
  EXPECT_FALSE(polygon.Contains(5, 10));
  // Either winding direction gives the same pixels.
  const std::vector<RegionPoint> reversed{{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  EXPECT_EQ(Region::Polygon(reversed).Intersection(polygon).Area(), 100);
}

TEST(RegionTest, TriangleFollowsItsSlantedEdge) {
  // Right triangle with the hypotenuse from (0, 0) to (10, 10): row y holds x in [y, 10)
  // for the edge x = y (points on the left edge count).
  const std::vector<RegionPoint> triangle{{0, 0}, {10, 0}, {10, 10}};
  const Region r = Region::Polygon(triangle);
  for (int y = 0; y < 10; ++y) {
    EXPECT_FALSE(r.Contains(y - 1, y)) << y;
    EXPECT_TRUE(r.Contains(y, y)) << y;
    EXPECT_TRUE(r.Contains(9, y)) << y;
    EXPECT_FALSE(r.Contains(10, y)) << y;
  }
}

TEST(RegionTest, NonZeroWindingFillsTheCentreOfAPentagram) {
  // A five-pointed star drawn in one stroke: the centre is wound twice, so non-zero
  // winding holds it where even-odd filling would leave a hole.
  const std::vector<RegionPoint> star{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  const Region r = Region::Polygon(star);
  EXPECT_TRUE(r.Contains(50, 50));
  EXPECT_TRUE(r.Contains(50, 10));
  EXPECT_FALSE(r.Contains(50, 95));
  EXPECT_FALSE(r.Contains(5, 80));
}

TEST(RegionTest, IntersectionOfPolygonAndRectangle) {
  const std::vector<RegionPoint> square{{100, 100}, {200, 100}, {200, 200}, {100, 200}};
  const Region zone = Region::Polygon(square);
  EXPECT_TRUE(zone.Intersects(Region::Rectangle(190, 190, 250, 250)));
  EXPECT_EQ(zone.Intersection(Region::Rectangle(190, 190, 250, 250)).Area(), 100);
  // Touching the right edge from outside shares no pixel.
  EXPECT_FALSE(zone.Intersects(Region::Rectangle(200, 150, 220, 160)));
  EXPECT_FALSE(zone.Intersects(Region::Rectangle(0, 0, 50, 50)));
  EXPECT_FALSE(zone.Intersects(Region()));
}

TEST(RegionTest, DegenerateAndOutOfRangeInput) {
  EXPECT_TRUE(Region::Polygon(std::vector<RegionPoint>{{0, 0}, {10, 10}}).IsEmpty());
  EXPECT_TRUE(Region::Polygon(std::vector<RegionPoint>{{0, 0}, {5, 5}, {10, 10}}).IsEmpty());
  EXPECT_TRUE(Region::Rectangle(10, 10, 10, 20).IsEmpty());
  // Huge coordinates are clipped to the region limit, not allocated or overflowed.
  const std::vector<RegionPoint> huge{{-2000000000, -2000000000}, {2000000000, -2000000000},
                                      {2000000000, 2000000000}, {-2000000000, 2000000000}};
  const Region r = Region::Polygon(huge);
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(kRegionLimit - 1, kRegionLimit - 1));
  EXPECT_FALSE(r.Contains(-1, 0));
  // A coordinate beyond the platform regions' range is clamped first: the edge towards
  // (2^28, 2^27), which would hold (150, 100), runs as the one towards (2^27, 2^27).
  const int32_t far = kRegionCoordinateLimit;
  const Region clamped = Region::Polygon(std::vector<RegionPoint>{{0, 0}, {2 * far, far}, {0, far}}, 200);
  const Region same = Region::Polygon(std::vector<RegionPoint>{{0, 0}, {far, far}, {0, far}}, 200);
  EXPECT_EQ(clamped.Area(), same.Area());
  for (int y = 0; y < 200; ++y) EXPECT_TRUE(std::ranges::equal(clamped.Row(y), same.Row(y))) << y;
  EXPECT_FALSE(clamped.Contains(150, 100));
  // A rectangle given with swapped edges is the same rectangle.
  EXPECT_EQ(Region::Rectangle(30, 25, 10, 20).Area(), 100);
}

TEST(RegionTest, RandomPolygonsMatchTheDefinitionPixelForPixel) {
  // Self-crossing polygons, repeated points, horizontal edges and vertices on pixel
  // corners, with and without a row limit; the window holds every pixel of each region.
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    const int points = 3 + round % 14;
    const std::vector<RegionPoint> polygon = RandomPolygon(random, points, -8, 48);
    const int rows = round % 3 == 0 ? kRegionLimit : int(random() % 50);
    const Region region = Region::Polygon(polygon, rows);
    const int64_t inside = ExpectMatchesDefinition(region, polygon, -2, -2, 52, 52, rows);
    ASSERT_EQ(region.Area(), inside) << "round " << round;
  }
}

TEST(RegionTest, IntersectionsOfRandomRegionsMatchTheirPixels) {
  // Many-span regions against each other and against small boxes, as the tracker tests a
  // blob's box against a zone.
  std::mt19937 random(31);
  for (int round = 0; round < 200; ++round) {
    const Region a = Region::Polygon(RandomPolygon(random, 3 + round % 30, -5, 45), 40);
    const int l = int(random() % 40), t = int(random() % 40);
    const Region b = round % 2 ? Region::Polygon(RandomPolygon(random, 3 + round % 20, -5, 45), 40)
                               : Region::Rectangle(l, t, l + 1 + int(random() % 6), t + 1 + int(random() % 6));
    const Region both = a.Intersection(b);
    int64_t shared = 0, kept = 0;
    for (int y = -1; y <= 40; ++y) {
      for (int x = -1; x <= 50; ++x) {
        const bool inBoth = a.Contains(x, y) && b.Contains(x, y);
        shared += inBoth;
        kept += inBoth && both.Contains(x, y);
      }
    }
    ASSERT_EQ(kept, shared) << "round " << round;
    ASSERT_EQ(both.Area(), shared) << "round " << round;
    ASSERT_EQ(b.Intersection(a).Area(), shared) << "round " << round;
    ASSERT_EQ(a.Intersects(b), shared > 0) << "round " << round;
    ASSERT_EQ(b.Intersects(a), shared > 0) << "round " << round;
  }
}

TEST(RegionTest, PolygonsReachingFarOutsideTheRowsMatchTheDefinitionWithinThem) {
  // Zones from a peer may reach far beyond the picture; within its rows the region is the
  // same as the unclipped one.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<RegionPoint> polygon = RandomPolygon(random, 3 + round % 9, -200000, 200000);
    polygon.push_back({int(random() % 320), int(random() % 240)});  // one vertex inside
    const Region clipped = Region::Polygon(polygon, 240);
    ExpectMatchesDefinition(clipped, polygon, 0, 0, 320, 240, 240);
    EXPECT_FALSE(clipped.Contains(int(random() % 320), 240 + int(random() % 1000))) << round;
    const Region rectangle = Region::Rectangle(0, 0, 320, 240);
    EXPECT_EQ(Region::Polygon(polygon).Intersection(rectangle).Area(), clipped.Intersection(rectangle).Area())
        << round;
  }
}

TEST(RegionTest, ManyPointedStarMatchesTheDefinition) {
  // A zone of thousands of points: long thin spikes cross many rows each.
  std::vector<RegionPoint> star;
  constexpr int kSpikes = 600;
  for (int i = 0; i < 2 * kSpikes; ++i) {
    const double angle = 3.14159265358979 * i / kSpikes;
    const double radius = i % 2 ? 20.0 : 150.0;
    star.push_back({int(160 + radius * std::cos(angle)), int(120 + radius * std::sin(angle))});
  }
  const Region region = Region::Polygon(star, 240);
  EXPECT_EQ(region.Area(), ExpectMatchesDefinition(region, star, 0, 0, 320, 240, 240));
}

// Zones of thousands of points shaped to be hard on a scanline fill, as a hostile client
// might send them.
struct HardPolygon {
  const char* name;
  std::vector<RegionPoint> points;
};

std::vector<RegionPoint> Circle(int points, double cx, double cy, double radius, int turns = 1) {
  std::vector<RegionPoint> circle;
  for (int i = 0; i < points; ++i) {
    const double angle = 2.0 * 3.14159265358979 * turns * i / points;
    circle.push_back({int(std::lround(cx + radius * std::cos(angle))), int(std::lround(cy + radius * std::sin(angle)))});
  }
  return circle;
}

std::vector<HardPolygon> HardPolygons() {
  std::mt19937 random(4096);
  std::vector<HardPolygon> polygons;
  // Teeth over every row, several to a pixel column and some a pixel wide.
  for (const int width : {1, 3}) {
    std::vector<RegionPoint> comb;
    for (int i = 0; i < 2048; ++i) {
      comb.push_back({i * width / 8, i % 2 ? 239 : -5});
    }
    comb.push_back({2048 * width / 8, 300});
    comb.push_back({0, 300});
    polygons.push_back({width == 1 ? "comb of sub-pixel teeth" : "comb", comb});
  }
  // Chords nearly through the centre: almost every pair of edges crosses.
  {
    const std::vector<RegionPoint> ring = Circle(4095, 160, 120, 150);
    std::vector<RegionPoint> star;
    for (size_t i = 0, k = 0; i < ring.size(); ++i, k = (k + 2047) % ring.size()) star.push_back(ring[k]);
    polygons.push_back({"star of crossing chords", star});
  }
  polygons.push_back({"circle wound 1024 times", Circle(4096, 160, 120, 100, 1024)});
  {
    std::vector<RegionPoint> both = Circle(2048, 160, 120, 90, 512);
    const std::vector<RegionPoint> back = Circle(2048, 160, 120, 60, -512);
    both.insert(both.end(), back.begin(), back.end());
    polygons.push_back({"windings that cancel", both});
  }
  polygons.push_back({"random inside the picture", RandomPolygon(random, 4096, -10, 330)});
  polygons.push_back({"random far outside", RandomPolygon(random, 4096, -300000, 300000)});
  {
    std::vector<RegionPoint> fan;  // every edge starts on the same row
    for (int i = 0; i < 4096; ++i) fan.push_back(i % 2 ? RegionPoint{160, 0} : RegionPoint{int(random() % 20000) - 10000, 239});
    polygons.push_back({"fan from one row", fan});
  }
  constexpr int kFar = kRegionCoordinateLimit;
  polygons.push_back({"coordinates at the limit", {{-kFar, 5}, {kFar, -7}, {kFar, kFar}, {3, 200}, {-kFar, kFar}, {-1, 1}}});
  return polygons;
}

TEST(RegionTest, HardAndRandomPolygonsMatchTheDefinitionRowByRow) {
  for (const HardPolygon& polygon : HardPolygons()) {
    for (const int rows : {240, 7}) {
      EXPECT_TRUE(MatchesRowByRow(Region::Polygon(polygon.points, rows), polygon.points, rows))
          << polygon.name << ", " << rows << " rows";
    }
  }
  std::mt19937 random(99);
  for (int round = 0; round < 500; ++round) {
    const int spread = round % 2 ? 60 : 2000;
    const std::vector<RegionPoint> polygon = RandomPolygon(random, 3 + round % 40, -spread, spread);
    EXPECT_TRUE(MatchesRowByRow(Region::Polygon(polygon, 240), polygon, 240)) << "round " << round;
  }
}

TEST(RegionTest, RowLimitEndsTheRegion) {
  const std::vector<RegionPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(Region::Polygon(square, 4).Area(), 40);
  EXPECT_TRUE(Region::Polygon(square, 4).Contains(9, 3));
  EXPECT_FALSE(Region::Polygon(square, 4).Contains(0, 4));
  EXPECT_TRUE(Region::Polygon(square, 0).IsEmpty());
  EXPECT_TRUE(Region::Polygon(square, -5).IsEmpty());
  EXPECT_EQ(Region::Polygon(square, kRegionLimit + 100).Area(), 100);
}

}  // namespace
}  // namespace ostravix::analytics
