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
// The platform regions' coordinate range: a polygon's coordinates are clamped to
// -kRegionCoordinateLimit..kRegionCoordinateLimit before the fill, so a polygon with a point
// beyond it fills as the polygon through the clamped point, another shape.
inline constexpr int32_t kRegionCoordinateLimit = 1 << 27;

struct RegionPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class Region {
public:
  Region() = default;

  static Region Rectangle(int left, int top, int right, int bottom);
  // Non-zero winding fill of the closed polygon through the points, each coordinate first
  // clamped to +-kRegionCoordinateLimit, within rows 0..rows-1 (a picture's rows; at most
  // kRegionLimit). A scanline fill over an edge
  // table: n log n for n points, then on each row one step for each edge that crosses it
  // plus the columns between its outermost crossings or, where those lie far apart, the
  // reordering of the edges that crossed since the row before (at most k log k for k
  // edges). At most about n x rows in all; for an outline that does not cross itself,
  // about the spans it finds. Rows outside 0..rows-1 cost nothing.
  static Region Polygon(std::span<const RegionPoint> points, int rows = kRegionLimit);

  bool IsEmpty() const { return rows_.empty(); }
  // A binary search in the row's spans.
  bool Contains(int x, int y) const;
  // Whether the two regions share at least one pixel: over their common rows, each span of
  // the row with fewer looked up in the other.
  bool Intersects(const Region& other) const;
  Region Intersection(const Region& other) const;

  // Pixel count; for tests and diagnostics.
  int64_t Area() const;
  // Row y's spans of columns [first, second), left to right; for tests and diagnostics.
  std::span<const std::pair<int, int>> Row(int y) const;

private:
  using Span = std::pair<int, int>;  // columns [first, second)
  using Spans = std::vector<Span>;

  static Spans::const_iterator FirstEndingAfter(const Spans& spans, int x);
  const Spans* RowSpans(int y) const;
  int Bottom() const { return top_ + static_cast<int>(rows_.size()); }
  void AddRow(int y, Spans spans);

  int top_ = 0;  // row of rows_[0]
  std::vector<Spans> rows_;
};

}  // namespace ostravix::analytics
