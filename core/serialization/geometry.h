// The platform's point and rectangle records and their field lists. A rectangle's field
// list holds, after its four sides, the two corner points that overlap them, as the
// original's type description does: each corner travels as a nested point block.
#pragma once

#include <cstdint>
#include <vector>

#include "core/serialization/field_list.h"

namespace ostravix {

struct TPoint {
  QRV_RECORD(TPoint,
             QRV_F(X),
             QRV_F(Y));

  int32_t X = 0;
  int32_t Y = 0;

  friend bool operator==(const TPoint&, const TPoint&) = default;
};

using TPointArray = std::vector<TPoint>;

struct TRect {
  QRV_RECORD(TRect,
             QRV_F(Left),
             QRV_F(Top),
             QRV_F(Right),
             QRV_F(Bottom),
             QRV_VIEW_F(TopLeft, GetTopLeft, SetTopLeft),
             QRV_VIEW_F(BottomRight, GetBottomRight, SetBottomRight));

  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  TPoint GetTopLeft() const { return {.X = Left, .Y = Top}; }
  void SetTopLeft(const TPoint& p) {
    Left = p.X;
    Top = p.Y;
  }
  TPoint GetBottomRight() const { return {.X = Right, .Y = Bottom}; }
  void SetBottomRight(const TPoint& p) {
    Right = p.X;
    Bottom = p.Y;
  }
  // Wrap around as the original's 32-bit arithmetic does.
  int32_t Width() const { return static_cast<int32_t>(int64_t{Right} - Left); }
  int32_t Height() const { return static_cast<int32_t>(int64_t{Bottom} - Top); }

  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace ostravix
