#include "analytics-lib/region.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostravix::analytics {
namespace {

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
  // A rectangle given with swapped edges is the same rectangle.
  EXPECT_EQ(Region::Rectangle(30, 25, 10, 20).Area(), 100);
}

}  // namespace
}  // namespace ostravix::analytics
