#include "outside/lens_sdk/dewarp_map.h"

#include <algorithm>
#include <cmath>

#include "outside/lens_sdk/lens_geometry.h"

namespace lens_sdk {

namespace {

// Grid step in output pixels, and what a cell must satisfy to be interpolated: the picture
// position at its centre within a quarter input pixel of the interpolated one, no corner
// near the point behind the lens, and a small angular size.
constexpr int kCell = 16;
constexpr double kMaxCentreError = 0.25;
const double kSmoothTheta = Radians(150.0);
const double kMaxInterpolatedAngle = Radians(8.0);
// A cell of at most this angular size whose corners all lie farther outside the field
// than its size is black as a whole.
const double kMaxBlackAngle = Radians(30.0);
const double kBlackMargin = Radians(0.5);

// The exact mapping at one output position.
struct Node {
  double u, v;  // picture position
  Vec3 unit;    // direction in camera coordinates
  double theta;
};

// The last position a sample may start from on one axis of the input, and the last first
// pixel of a bilinear pair.
struct AxisLimits {
  double last;
  int maxFirst;
  explicit AxisLimits(uint32_t size) : last(size - 1.0), maxFirst(std::max(int(size) - 2, 0)) {}
};

// A cell between the corner pixels (x0, y0) and (x1, y1) fills [x0, x1) x [y0, y1), and
// its far column or row too when that is the picture's last.
struct Cell {
  int x0, y0, x1, y1;
  bool lastColumn, lastRow;
  const Node *topLeft, *topRight, *bottomLeft, *bottomRight;
};

class MapBuilder {
public:
  MapBuilder(const MapSettings& s, std::vector<Sample>& samples)
      : s_(s), picture_(*s.Lens, Axes(s.CameraPosition), s.InputWidth, s.InputHeight),
        view_(s.Pan, s.Tilt, s.Zoom, s.OutputWidth, s.OutputHeight),
        samples_(samples),
        columns_(s.InputWidth),
        rows_(s.InputHeight),
        cx_(picture_.CentreX()),
        cy_(picture_.CentreY()),
        radius2_(picture_.Radius() * picture_.Radius()) {}

  void Run() {
    const std::vector<int> xs = GridLines(int(s_.OutputWidth)), ys = GridLines(int(s_.OutputHeight));
    std::vector<Node> nodes;
    nodes.reserve(xs.size() * ys.size());
    for (int y : ys) {
      for (int x : xs) nodes.push_back(Evaluate(x + 0.5, y + 0.5));
    }
    const size_t columns = xs.size();
    for (size_t r = 0; r + 1 < ys.size(); ++r) {
      for (size_t c = 0; c + 1 < columns; ++c) {
        const Node* n = &nodes[r * columns + c];
        Fill({xs[c], ys[r], xs[c + 1], ys[r + 1], c + 2 == columns, r + 2 == ys.size(), n, n + 1, n + columns,
              n + columns + 1});
      }
    }
  }

private:
  static CameraAxes Axes(uint32_t cameraPosition) {
    CameraAxes axes{};
    AxesOf(cameraPosition, axes);
    return axes;
  }

  // Every kCell-th pixel and the last one; a one-pixel side gets a cell of zero size.
  static std::vector<int> GridLines(int size) {
    std::vector<int> lines;
    for (int x = 0; x < size - 1; x += kCell) lines.push_back(x);
    lines.push_back(size - 1);
    if (lines.size() == 1) lines.push_back(size - 1);
    return lines;
  }

  Node Evaluate(double u, double v) const {
    const Vec3 c = picture_.ToCamera(view_.Ray(u, v));
    Node n{};
    picture_.ProjectCamera(c, n.u, n.v);
    n.unit = (1.0 / Norm(c)) * c;
    n.theta = std::atan2(std::sqrt(c.x * c.x + c.y * c.y), c.z);
    return n;
  }

  void Fill(const Cell& cell) {
    const Node* corners[] = {cell.topLeft, cell.topRight, cell.bottomLeft, cell.bottomRight};
    double nearest = 1.0, minTheta = corners[0]->theta, maxTheta = minTheta;
    for (int a = 0; a < 4; ++a) {
      minTheta = std::min(minTheta, corners[a]->theta);
      maxTheta = std::max(maxTheta, corners[a]->theta);
      for (int b = a + 1; b < 4; ++b) nearest = std::min(nearest, Dot(corners[a]->unit, corners[b]->unit));
    }
    const double size = std::acos(std::max(nearest, -1.0));  // the widest angle between two corners
    if (size <= kMaxBlackAngle && minTheta > picture_.ThetaMax() + size + kBlackMargin) return FillBlack(cell);
    const bool wide = cell.x1 - cell.x0 >= 2, tall = cell.y1 - cell.y0 >= 2;
    if (maxTheta <= kSmoothTheta && size <= kMaxInterpolatedAngle &&
        (!(wide || tall) || CentreFits(cell, corners))) {
      return FillInterpolated(cell);
    }
    if (!wide && !tall) return FillExact(cell);
    Split(cell, wide, tall);
  }

  bool CentreFits(const Cell& cell, const Node* const corners[4]) const {
    const Node centre = Evaluate((cell.x0 + cell.x1) / 2.0 + 0.5, (cell.y0 + cell.y1) / 2.0 + 0.5);
    double u = 0, v = 0;
    for (int k = 0; k < 4; ++k) u += corners[k]->u / 4, v += corners[k]->v / 4;
    return std::hypot(u - centre.u, v - centre.v) <= kMaxCentreError;
  }

  void Split(const Cell& cell, bool wide, bool tall) {
    const int xm = wide ? (cell.x0 + cell.x1) / 2 : cell.x1, ym = tall ? (cell.y0 + cell.y1) / 2 : cell.y1;
    const Node top = Evaluate(xm + 0.5, cell.y0 + 0.5), bottom = Evaluate(xm + 0.5, cell.y1 + 0.5);
    const Node left = Evaluate(cell.x0 + 0.5, ym + 0.5), right = Evaluate(cell.x1 + 0.5, ym + 0.5);
    const Node middle = Evaluate(xm + 0.5, ym + 0.5);
    if (wide && tall) {
      Fill({cell.x0, cell.y0, xm, ym, false, false, cell.topLeft, &top, &left, &middle});
      Fill({xm, cell.y0, cell.x1, ym, cell.lastColumn, false, &top, cell.topRight, &middle, &right});
      Fill({cell.x0, ym, xm, cell.y1, false, cell.lastRow, &left, &middle, cell.bottomLeft, &bottom});
      Fill({xm, ym, cell.x1, cell.y1, cell.lastColumn, cell.lastRow, &middle, &right, &bottom, cell.bottomRight});
    } else if (wide) {
      Fill({cell.x0, cell.y0, xm, cell.y1, false, cell.lastRow, cell.topLeft, &top, cell.bottomLeft, &bottom});
      Fill({xm, cell.y0, cell.x1, cell.y1, cell.lastColumn, cell.lastRow, &top, cell.topRight, &bottom,
            cell.bottomRight});
    } else {
      Fill({cell.x0, cell.y0, cell.x1, ym, cell.lastColumn, false, cell.topLeft, cell.topRight, &left, &right});
      Fill({cell.x0, ym, cell.x1, cell.y1, cell.lastColumn, cell.lastRow, &left, &right, cell.bottomLeft,
            cell.bottomRight});
    }
  }

  static int LastColumn(const Cell& c) { return c.lastColumn || c.x1 == c.x0 ? c.x1 : c.x1 - 1; }
  static int LastRow(const Cell& c) { return c.lastRow || c.y1 == c.y0 ? c.y1 : c.y1 - 1; }
  Sample* Row(int y) { return samples_.data() + size_t(y) * s_.OutputWidth; }

  void FillBlack(const Cell& cell) {
    for (int y = cell.y0; y <= LastRow(cell); ++y) std::fill(Row(y) + cell.x0, Row(y) + LastColumn(cell) + 1, Sample{});
  }

  void FillExact(const Cell& cell) {
    for (int y = cell.y0; y <= LastRow(cell); ++y) {
      Sample* row = Row(y);
      for (int x = cell.x0; x <= LastColumn(cell); ++x) {
        const Node n = Evaluate(x + 0.5, y + 0.5);
        row[x] = ToSample(n.u, n.v);
      }
    }
  }

  // The cell's picture positions, interpolated row by row: fillRow(samples, count, u, v,
  // stepU, stepV) fills a row's pixels from the position of its first one and the step from
  // one pixel to the next.
  template <class FillRow>
  void Interpolate(const Cell& cell, FillRow&& fillRow) {
    const double width = cell.x1 - cell.x0, height = cell.y1 - cell.y0;
    const Node &tl = *cell.topLeft, &tr = *cell.topRight, &bl = *cell.bottomLeft, &br = *cell.bottomRight;
    for (int y = cell.y0; y <= LastRow(cell); ++y) {
      const double ty = height > 0 ? (y - cell.y0) / height : 0.0;
      const double leftU = tl.u + (bl.u - tl.u) * ty, leftV = tl.v + (bl.v - tl.v) * ty;
      const double rightU = tr.u + (br.u - tr.u) * ty, rightV = tr.v + (br.v - tr.v) * ty;
      const double stepU = width > 0 ? (rightU - leftU) / width : 0.0, stepV = width > 0 ? (rightV - leftV) / width : 0.0;
      fillRow(Row(y) + cell.x0, LastColumn(cell) - cell.x0 + 1, leftU, leftV, stepU, stepV);
    }
  }

  void FillInterpolated(const Cell& cell) {
    if (Interior(cell)) return Interpolate(cell, [this](auto... row) { FillInteriorRow(row...); });
    Interpolate(cell, [this](Sample* out, int count, double u, double v, double stepU, double stepV) {
      for (int k = 0; k < count; ++k) out[k] = ToSample(u + stepU * k, v + stepV * k);
    });
  }

  // Whether every corner of the cell, and with them every position interpolated between
  // them, lies at least a pixel inside the circle: then every sample is inside, and both
  // pixels of a bilinear pair lie on the picture, with no test or clamp.
  bool Interior(const Cell& cell) const {
    const double inner = picture_.Radius() - 1.0;
    if (inner <= 0.0) return false;
    for (const Node* n : {cell.topLeft, cell.topRight, cell.bottomLeft, cell.bottomRight}) {
      const double du = n->u - cx_, dv = n->v - cy_;
      if (!(du * du + dv * dv <= inner * inner)) return false;
    }
    return true;
  }

  // The samples of an interior row, stepping in 16.16 fixed point.
  void FillInteriorRow(Sample* out, int count, double u, double v, double stepU, double stepV) const {
    constexpr double kOne = 65536.0;
    const double shift = s_.Bilinear ? 0.5 : 0.0;
    auto fixed = [](double value) { return uint32_t(int32_t(std::floor(value * kOne + 0.5))); };
    uint32_t fixedU = fixed(u - shift), fixedV = fixed(v - shift);
    const uint32_t stepFixedU = fixed(stepU), stepFixedV = fixed(stepV);
    const uint32_t fractionMask = s_.Bilinear ? 0xFFFFu : 0u;
    for (int k = 0; k < count; ++k, fixedU += stepFixedU, fixedV += stepFixedV) {
      constexpr int kDrop = 16 - kFractionBits;
      const uint32_t fx = ((fixedU & fractionMask) + (1u << (kDrop - 1))) >> kDrop;
      const uint32_t fy = ((fixedV & fractionMask) + (1u << (kDrop - 1))) >> kDrop;
      out[k] = {uint16_t((fixedU >> 16) * s_.BytesPerPixel), uint16_t(fixedV >> 16), uint8_t(fx),
                uint8_t(fy), 1, 0};
    }
  }

  // One axis of a sample: the first of the two pixels read, and the weight of the second.
  // Not-a-number and positions off the picture end up on its edge pixels.
  static void Axis(double position, const AxisLimits& limits, bool bilinear, int& first, int& fraction) {
    double p = bilinear ? position - 0.5 : position;
    if (!(p >= 0.0)) p = 0.0;
    if (p > limits.last) p = limits.last;
    first = int(p);
    if (!bilinear) {
      fraction = 0;
      return;
    }
    if (first > limits.maxFirst) first = limits.maxFirst;
    fraction = int((p - first) * kFractionOne + 0.5);
  }

  Sample ToSample(double u, double v) const {
    const double du = u - cx_, dv = v - cy_;
    if (!(du * du + dv * dv <= radius2_)) return Sample{};
    int x = 0, y = 0, fx = 0, fy = 0;
    Axis(u, columns_, s_.Bilinear, x, fx);
    Axis(v, rows_, s_.Bilinear, y, fy);
    return {uint16_t(x * s_.BytesPerPixel), uint16_t(y), uint8_t(fx), uint8_t(fy), 1, 0};
  }

  const MapSettings& s_;
  FisheyePicture picture_;
  PtzView view_;
  std::vector<Sample>& samples_;
  AxisLimits columns_, rows_;
  double cx_, cy_, radius2_;
};

}  // namespace

void DewarpMap::Prepare(const MapSettings& settings) {
  if (built_ && settings == settings_) return;
  built_ = false;
  samples_.resize(size_t(settings.OutputWidth) * settings.OutputHeight);
  MapBuilder(settings, samples_).Run();
  settings_ = settings;
  built_ = true;
}

}  // namespace lens_sdk
