#pragma once
// The path of an arrow: two quadratic curves meeting at the apex, the first from the launch
// point, the second on to the target, their control points a quarter of the way along the
// whole flight before and after the apex.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct arrow_path_t {
  D3DXVECTOR3 start;
  D3DXVECTOR3 apex;
  D3DXVECTOR3 end;

  // P(f) for a flight fraction f in [0, 1]; the second curve from f = 0.5 on.
  D3DXVECTOR3 PointAt(float f) const;
  // The unit flight direction at f: towards the curve's point 0.1 further on (past its end by
  // the same polynomial).
  D3DXVECTOR3 DirectionAt(float f) const;
};

// The world matrix of an arrow model at flight fraction f: shifted `axisOffset` x (1 - 0.8 f)
// along its own axis, scaled, spun `halfTurns` x pi x f about that axis, turned from up onto
// `direction` and placed at `at`.
D3DXMATRIX ArrowWorldAt(const D3DXVECTOR3& at, const D3DXVECTOR3& direction, float halfTurns, float size,
                        float axisOffset, float f);

}  // namespace efEffect
