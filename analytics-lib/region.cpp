#include "analytics-lib/region.h"

#include <algorithm>
#include <utility>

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
// column * height - num is the remainder, in [0, height). Clamped coordinates keep every
// field in 32 bits, so that moving an edge in the scan's order stays cheap.
struct ActiveEdge {
  int32_t column;
  int32_t remainder;
  int32_t step;           // floor(dx / height): whole columns per row
  int32_t stepRemainder;  // dx - step * height, in [0, height)
  int32_t height;
  int32_t bottom;
  int32_t direction;

  ActiveEdge(const Edge& e, int y) : height(e.lower.y - e.upper.y), bottom(e.bottom), direction(e.direction) {
    const int64_t dx = int64_t(e.lower.x) - e.upper.x;
    const int64_t num = int64_t(e.upper.x) * height + (int64_t(y) - e.upper.y) * dx;
    const int64_t first = CeilDiv(num, height);
    column = int32_t(first);
    remainder = int32_t(first * height - num);
    step = int32_t(FloorDiv(dx, height));
    stepRemainder = int32_t(dx - int64_t(step) * height);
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
  // The range also keeps the products in ActiveEdge in 64 bits.
  const auto clamped = [&](size_t i) {
    const RegionPoint& p = input[i % input.size()];
    return RegionPoint{std::clamp(p.x, -kRegionCoordinateLimit, kRegionCoordinateLimit),
                       std::clamp(p.y, -kRegionCoordinateLimit, kRegionCoordinateLimit)};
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

// The edges that cross the current row, and the row's spans from them. A pixel is inside
// when the edges at or left of it wind round it.
class Scan {
public:
  using Spans = std::vector<std::pair<int, int>>;

  bool Empty() const { return active_.empty(); }
  void Enter(const Edge& e, int y) { Extend(active_.emplace_back(e, y)); }
  // Moves on to row y, dropping the edges that end above it.
  void NextRow(int y) {
    from_ = kRegionLimit;
    to_ = 0;
    size_t kept = 0;
    for (ActiveEdge e : active_) {  // a copy, stepped in registers and written once
      if (e.bottom <= y) continue;
      e.NextRow();
      Extend(e);
      active_[kept++] = e;
    }
    active_.erase(active_.begin() + std::ptrdiff_t(kept), active_.end());
  }

  // Counts windings per column where the crossings lie close together, so that a row costs
  // its edges and the columns between them without ordering the edges; otherwise orders
  // them.
  Spans RowSpans() {
    if (int64_t(to_) - from_ <= 8 * int64_t(active_.size())) return CountedSpans();
    SortByColumn();
    return OrderedSpans();
  }

private:
  void Extend(const ActiveEdge& e) {
    from_ = std::min(from_, Clip(e.column));
    to_ = std::max(to_, Clip(e.column));
  }

  Spans CountedSpans() {
    if (windings_.size() <= size_t(to_ - from_)) windings_.resize(size_t(to_ - from_) + 1);
    for (const ActiveEdge& e : active_) windings_[size_t(Clip(e.column) - from_)] += e.direction;
    Spans spans;
    int winding = 0;
    for (int x = from_; x <= to_; ++x) {
      const int before = winding;
      winding += std::exchange(windings_[size_t(x - from_)], 0);
      if (before == 0 && winding != 0) spans.emplace_back(x, x);
      if (before != 0 && winding == 0) spans.back().second = x;
    }
    return spans;
  }

  // From one row to the next the order changes only where edges cross, so insertion sort
  // costs about one step per edge; a row where many edges cross, or many enter, falls
  // back to a full sort.
  void SortByColumn() {
    const auto before = [](const ActiveEdge& l, const ActiveEdge& r) { return l.column < r.column; };
    size_t budget = 4 * active_.size() + 16;
    for (size_t i = 1; i < active_.size(); ++i) {
      for (size_t j = i; j > 0 && before(active_[j], active_[j - 1]); --j) {
        std::swap(active_[j], active_[j - 1]);
        if (--budget == 0) return std::sort(active_.begin(), active_.end(), before);
      }
    }
  }

  Spans OrderedSpans() const {
    Spans spans;
    int winding = 0;
    for (size_t i = 0; i + 1 < active_.size(); ++i) {
      winding += active_[i].direction;
      if (winding == 0) continue;
      const int from = Clip(active_[i].column);
      const int to = Clip(active_[i + 1].column);
      if (from >= to) continue;
      if (!spans.empty() && spans.back().second == from) {
        spans.back().second = to;
      } else {
        spans.emplace_back(from, to);
      }
    }
    return spans;
  }

  std::vector<ActiveEdge> active_;
  int from_ = kRegionLimit, to_ = 0;  // the row's leftmost and rightmost crossing, clipped
  std::vector<int> windings_;         // per column from from_; zero between rows
};

}  // namespace

Region Region::Rectangle(int left, int top, int right, int bottom) {
  Region region;
  const int l = Clip(std::min(left, right)), r = Clip(std::max(left, right));
  const int t = Clip(std::min(top, bottom)), b = Clip(std::max(top, bottom));
  if (l >= r) return region;
  for (int y = t; y < b; ++y) region.AddRow(y, {{l, r}});
  return region;
}

// Scans the rows top to bottom with the edges that cover the current row, taking edges in
// from the table as the scan reaches them and skipping rows that no edge covers.
Region Region::Polygon(std::span<const RegionPoint> input, int rows) {
  Region region;
  if (input.size() < 3) return region;
  const std::vector<Edge> edges = EdgeTable(input, std::clamp(rows, 0, kRegionLimit));
  Scan scan;
  size_t next = 0;
  for (int y = 0; next < edges.size() || !scan.Empty(); scan.NextRow(++y)) {
    // The loop's condition leaves an edge to take in whenever the scan is empty.
    if (scan.Empty()) y = std::max(y, edges[next].top);
    for (; next < edges.size() && edges[next].top <= y; ++next) scan.Enter(edges[next], y);
    Spans spans = scan.RowSpans();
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

std::span<const std::pair<int, int>> Region::Row(int y) const {
  const Spans* spans = RowSpans(y);
  if (!spans) return {};
  return *spans;
}

// The first span of the row that ends right of x; spans are sorted and disjoint, so by
// their ends too.
Region::Spans::const_iterator Region::FirstEndingAfter(const Spans& spans, int x) {
  return std::partition_point(spans.begin(), spans.end(), [x](const Span& s) { return s.second <= x; });
}

bool Region::Contains(int x, int y) const {
  const Spans* spans = RowSpans(y);
  if (!spans) return false;
  const auto it = FirstEndingAfter(*spans, x);
  return it != spans->end() && it->first <= x;
}

Region Region::Intersection(const Region& other) const {
  Region result;
  for (int y = std::max(top_, other.top_); y < std::min(Bottom(), other.Bottom()); ++y) {
    const Spans& a = *RowSpans(y);
    const Spans& b = *other.RowSpans(y);
    Spans both;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
      const int from = std::max(a[i].first, b[j].first), to = std::min(a[i].second, b[j].second);
      if (from < to) both.emplace_back(from, to);
      if (a[i].second < b[j].second) {
        ++i;
      } else {
        ++j;
      }
    }
    if (!both.empty()) result.AddRow(y, std::move(both));
  }
  return result;
}

// Looks each span of the shorter row up in the longer one, so a small rectangle against a
// zone of many spans costs its rows times a binary search.
bool Region::Intersects(const Region& other) const {
  for (int y = std::max(top_, other.top_); y < std::min(Bottom(), other.Bottom()); ++y) {
    const Spans* few = RowSpans(y);
    const Spans* many = other.RowSpans(y);
    if (few->size() > many->size()) std::swap(few, many);
    for (const Span& s : *few) {
      const auto it = FirstEndingAfter(*many, s.first);
      if (it != many->end() && it->first < s.second) return true;
    }
  }
  return false;
}

int64_t Region::Area() const {
  int64_t area = 0;
  for (const Spans& row : rows_) {
    for (const Span& s : row) area += s.second - s.first;
  }
  return area;
}

}  // namespace ostravix::analytics
