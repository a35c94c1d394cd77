// Pixel regions for zone tests, in place of the platform's GDI regions.
//
// A region is a set of pixels kept as sorted, disjoint column spans per row. Edges are
// half-open as in GDI: a rectangle (l, t, r, b) holds columns l..r-1 and rows t..b-1, and
// a polygon holds the pixel (x, y) when the point (x, y) lies inside it by the non-zero
// winding rule, points on a left or upper edge counting as inside and on a right or lower
// edge as outside. Regions are clipped to rows and columns 0..kRegionLimit-1, which holds
// every picture the library accepts.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ostravix::analytics {

inline constexpr int kRegionLimit = 16384;

struct RegionPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class Region {
public:
  Region() = default;

  static Region Rectangle(int left, int top, int right, int bottom);
  // Non-zero winding fill of the closed polygon through the points, within rows
  // 0..rows-1 (a picture's rows; at most kRegionLimit). Costs about the points and rows
  // plus the spans it finds, however far the points reach outside those rows.
  static Region Polygon(std::span<const RegionPoint> points, int rows = kRegionLimit);
  // The same pixels by the former fill, which sorts each row's crossings anew.
  static Region PolygonSortingEachRow(std::span<const RegionPoint> points, int rows = kRegionLimit);

  bool IsEmpty() const { return rows_.empty(); }
  bool Contains(int x, int y) const;
  // Whether the two regions share at least one pixel.
  bool Intersects(const Region& other) const;
  Region Intersection(const Region& other) const;

  // Pixel count; for tests and diagnostics.
  int64_t Area() const;
  // Whether both hold the same pixels.
  bool operator==(const Region&) const = default;

private:
  using Span = std::pair<int, int>;  // columns [first, second)
  using Spans = std::vector<Span>;

  const Spans* RowSpans(int y) const;
  void AddRow(int y, Spans spans);

  int top_ = 0;  // row of rows_[0]
  std::vector<Spans> rows_;
};

}  // namespace ostravix::analytics
