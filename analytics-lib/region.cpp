#include "analytics-lib/region.h"

#include <algorithm>

namespace ostravix::analytics {
namespace {

int Clip(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kRegionLimit)); }

// Smallest integer >= num / den, for den > 0.
int64_t CeilDiv(int64_t num, int64_t den) { return num >= 0 ? (num + den - 1) / den : -((-num) / den); }

// Largest integer <= num / den, for den > 0.
int64_t FloorDiv(int64_t num, int64_t den) { return num >= 0 ? num / den : -CeilDiv(-num, den); }

// One polygon edge over the rows it covers, half-open in y: from its upper end up to, not
// including, its lower end, so shared vertices count once and lower edges stay outside.
struct Edge {
  int top;     // first row covered, clipped
  int bottom;  // row below the last covered, clipped
  RegionPoint upper, lower;
  int direction;  // +1 for a downward edge, -1 for an upward one
};

// An edge on the scan: the first pixel column at or right of it on the current row, kept
// exactly from row to row with integers only. Its x on a row is num / height, and
// column * height - num is the remainder, in [0, height).
struct ActiveEdge {
  int64_t column;
  int64_t remainder;
  int64_t step;           // floor(dx / height): whole columns per row
  int64_t stepRemainder;  // dx - step * height, in [0, height)
  int64_t height;
  int bottom;
  int direction;

  ActiveEdge(const Edge& e, int y) : bottom(e.bottom), direction(e.direction) {
    height = int64_t(e.lower.y) - e.upper.y;
    const int64_t dx = int64_t(e.lower.x) - e.upper.x;
    const int64_t num = int64_t(e.upper.x) * height + (int64_t(y) - e.upper.y) * dx;
    column = CeilDiv(num, height);
    remainder = column * height - num;
    step = FloorDiv(dx, height);
    stepRemainder = dx - step * height;
  }

  void NextRow() {
    column += step;
    remainder -= stepRemainder;
    if (remainder < 0) {
      ++column;
      remainder += height;
    }
  }
};

// The edges that cover at least one of rows 0..rows-1, sorted by their first row.
std::vector<Edge> EdgeTable(std::span<const RegionPoint> input, int rows) {
  // GDI's coordinate range; it also keeps the products in ActiveEdge in 64 bits.
  constexpr int32_t kCoordinateLimit = 1 << 27;
  const auto clamped = [&](size_t i) {
    const RegionPoint& p = input[i % input.size()];
    return RegionPoint{std::clamp(p.x, -kCoordinateLimit, kCoordinateLimit),
                       std::clamp(p.y, -kCoordinateLimit, kCoordinateLimit)};
  };
  std::vector<Edge> edges;
  for (size_t i = 0; i < input.size(); ++i) {
    const RegionPoint a = clamped(i), b = clamped(i + 1);
    const bool down = a.y < b.y;
    const Edge e{std::max(down ? a.y : b.y, 0), std::min(down ? b.y : a.y, rows), down ? a : b, down ? b : a,
                 down ? 1 : -1};
    if (e.top < e.bottom) edges.push_back(e);
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.top < r.top; });
  return edges;
}

// Puts the edges in column order. From one row to the next the order changes only where
// edges cross, so insertion sort costs about one step per edge; a row where many edges
// cross, or many enter, falls back to a full sort.
void SortByColumn(std::vector<ActiveEdge>& active) {
  const auto before = [](const ActiveEdge& l, const ActiveEdge& r) { return l.column < r.column; };
  size_t budget = 4 * active.size() + 16;
  for (size_t i = 1; i < active.size(); ++i) {
    for (size_t j = i; j > 0 && before(active[j], active[j - 1]); --j) {
      std::swap(active[j], active[j - 1]);
      if (--budget == 0) return std::sort(active.begin(), active.end(), before);
    }
  }
}

// The spans of one row from its edges in column order: a pixel is inside when the edges
// at or left of it wind round it.
std::vector<std::pair<int, int>> WindingSpans(const std::vector<ActiveEdge>& active) {
  std::vector<std::pair<int, int>> spans;
  int winding = 0;
  for (size_t i = 0; i + 1 < active.size(); ++i) {
    winding += active[i].direction;
    if (winding == 0) continue;
    const int from = Clip(active[i].column);
    const int to = Clip(active[i + 1].column);
    if (from >= to) continue;
    if (!spans.empty() && spans.back().second == from) {
      spans.back().second = to;
    } else {
      spans.emplace_back(from, to);
    }
  }
  return spans;
}

struct Crossing {
  int64_t column;  // first pixel column to the right of the edge at this row
  int direction;   // +1 for a downward edge, -1 for an upward one
};

// One polygon edge over the rows it covers, half-open in y: from its upper end up to, not
// including, its lower end, so shared vertices count once and lower edges stay outside.
struct SortedEdge {
  int top;     // first row covered, clipped
  int bottom;  // row below the last covered, clipped
  RegionPoint a, b;

  // Pixels whose column is at or right of the crossing lie to its right.
  Crossing At(int y) const {
    const int64_t dy = int64_t(b.y) - a.y;
    const int64_t num = int64_t(a.x) * dy + (int64_t(y) - a.y) * (int64_t(b.x) - a.x);
    const int64_t column = dy > 0 ? CeilDiv(num, dy) : CeilDiv(-num, -dy);
    return {column, dy > 0 ? 1 : -1};
  }
};

// The edges that cover at least one of rows 0..rows-1, sorted by their first row.
std::vector<SortedEdge> SortedEdgeTable(std::span<const RegionPoint> input, int rows) {
  // GDI's coordinate range; it also keeps the products in Edge::At in 64 bits.
  constexpr int32_t kCoordinateLimit = 1 << 27;
  const auto clamped = [&](size_t i) {
    const RegionPoint& p = input[i % input.size()];
    return RegionPoint{std::clamp(p.x, -kCoordinateLimit, kCoordinateLimit),
                       std::clamp(p.y, -kCoordinateLimit, kCoordinateLimit)};
  };
  std::vector<SortedEdge> edges;
  for (size_t i = 0; i < input.size(); ++i) {
    const RegionPoint a = clamped(i), b = clamped(i + 1);
    const int top = std::max(std::min(a.y, b.y), 0);
    const int bottom = std::min(std::max(a.y, b.y), rows);
    if (top < bottom) edges.push_back({top, bottom, a, b});
  }
  std::sort(edges.begin(), edges.end(), [](const SortedEdge& l, const SortedEdge& r) { return l.top < r.top; });
  return edges;
}

// The spans of one row: a pixel is inside when the edges to its right wind round it.
std::vector<std::pair<int, int>> SortedWindingSpans(std::vector<Crossing>& crossings) {
  std::sort(crossings.begin(), crossings.end(),
            [](const Crossing& a, const Crossing& b) { return a.column < b.column; });
  std::vector<std::pair<int, int>> spans;
  int winding = 0;
  for (size_t i = 0; i < crossings.size(); ++i) {
    winding += crossings[i].direction;
    if (winding == 0 || i + 1 == crossings.size()) continue;
    const int from = Clip(crossings[i].column);
    const int to = Clip(crossings[i + 1].column);
    if (from >= to) continue;
    if (!spans.empty() && spans.back().second == from) {
      spans.back().second = to;
    } else {
      spans.emplace_back(from, to);
    }
  }
  return spans;
}

}  // namespace

Region Region::Rectangle(int left, int top, int right, int bottom) {
  Region region;
  const int l = Clip(std::min(left, right)), r = Clip(std::max(left, right));
  const int t = Clip(std::min(top, bottom)), b = Clip(std::max(top, bottom));
  if (l >= r) return region;
  for (int y = t; y < b; ++y) region.AddRow(y, {{l, r}});
  return region;
}

// Scans the rows top to bottom with the edges that cover the current row, in column
// order, taking edges in from the table as the scan reaches them and skipping rows that no
// edge covers.
Region Region::Polygon(std::span<const RegionPoint> input, int rows) {
  Region region;
  if (input.size() < 3) return region;
  const std::vector<Edge> edges = EdgeTable(input, std::clamp(rows, 0, kRegionLimit));
  std::vector<ActiveEdge> active;
  size_t next = 0;
  for (int y = 0; next < edges.size() || !active.empty(); ++y) {
    std::erase_if(active, [y](const ActiveEdge& e) { return e.bottom <= y; });
    if (active.empty()) {
      if (next == edges.size()) break;
      y = std::max(y, edges[next].top);
    }
    for (; next < edges.size() && edges[next].top <= y; ++next) active.emplace_back(edges[next], y);
    SortByColumn(active);
    Spans spans = WindingSpans(active);
    if (!spans.empty()) region.AddRow(y, std::move(spans));
    for (ActiveEdge& e : active) e.NextRow();
  }
  return region;
}

// The former fill, which sorts the crossings of each row anew; kept until the scan above
// is checked against it.
Region Region::PolygonSortingEachRow(std::span<const RegionPoint> input, int rows) {
  Region region;
  if (input.size() < 3) return region;
  const std::vector<SortedEdge> edges = SortedEdgeTable(input, std::clamp(rows, 0, kRegionLimit));
  std::vector<const SortedEdge*> active;
  std::vector<Crossing> crossings;
  size_t next = 0;
  for (int y = 0; next < edges.size() || !active.empty(); ++y) {
    std::erase_if(active, [y](const SortedEdge* e) { return e->bottom <= y; });
    if (active.empty()) {
      if (next == edges.size()) break;
      y = std::max(y, edges[next].top);
    }
    for (; next < edges.size() && edges[next].top <= y; ++next) active.push_back(&edges[next]);
    crossings.clear();
    for (const SortedEdge* e : active) crossings.push_back(e->At(y));
    Spans spans = SortedWindingSpans(crossings);
    if (!spans.empty()) region.AddRow(y, std::move(spans));
  }
  return region;
}

void Region::AddRow(int y, Spans spans) {
  if (rows_.empty()) top_ = y;
  rows_.resize(static_cast<size_t>(y - top_));
  rows_.push_back(std::move(spans));
}

const Region::Spans* Region::RowSpans(int y) const {
  if (y < top_ || y - top_ >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<size_t>(y - top_)];
}

bool Region::Contains(int x, int y) const {
  const Spans* spans = RowSpans(y);
  if (!spans) return false;
  return std::any_of(spans->begin(), spans->end(), [x](const Span& s) { return s.first <= x && x < s.second; });
}

Region Region::Intersection(const Region& other) const {
  Region result;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const int y = top_ + static_cast<int>(i);
    const Spans* theirs = other.RowSpans(y);
    if (!theirs) continue;
    Spans both;
    for (const Span& a : rows_[i]) {
      for (const Span& b : *theirs) {
        const int from = std::max(a.first, b.first), to = std::min(a.second, b.second);
        if (from < to) both.emplace_back(from, to);
      }
    }
    if (!both.empty()) result.AddRow(y, std::move(both));
  }
  return result;
}

bool Region::Intersects(const Region& other) const { return !Intersection(other).IsEmpty(); }

int64_t Region::Area() const {
  int64_t area = 0;
  for (const Spans& row : rows_) {
    for (const Span& s : row) area += s.second - s.first;
  }
  return area;
}

}  // namespace ostravix::analytics
