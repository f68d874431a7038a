/*
 * Turns a flight fraction into a place, a heading and a model matrix. The path picks one of two
 * quadratic curves and a local parameter g, and both queries go through that choice. The matrix
 * function knows nothing of the path and takes the results as arguments.
 */
#include "effect/library/arrows/arrow_path.h"

#include "effect/library/common/axis_angle_between.h"

namespace efEffect {
namespace {

struct arrow_curve_t {
  D3DXVECTOR3 from;
  D3DXVECTOR3 control;
  D3DXVECTOR3 to;
  float g;

  D3DXVECTOR3 At(float t) const { return from + 2.0f * t * (control - from) + t * t * (from - 2.0f * control + to); }
};

arrow_curve_t CurveOf(const arrow_path_t& path, float f) {
  const D3DXVECTOR3 quarter = (path.end - path.start) / 4.0f;
  // Both control points lie a quarter flight from the apex along the chord, so heading and speed
  // match at the join. From x = 0 to 10 with apex (5, h), f = 0.75 gives g = 0.5 and the point
  // (7.5, 0.75h).
  if (f < 0.5f) return {path.start, path.apex - quarter, path.apex, 2.0f * f};
  return {path.apex, path.apex + quarter, path.end, 2.0f * f - 1.0f};
}

}  // namespace

D3DXVECTOR3 arrow_path_t::PointAt(float f) const {
  const arrow_curve_t curve = CurveOf(*this, f);
  return curve.At(curve.g);
}

D3DXVECTOR3 arrow_path_t::DirectionAt(float f) const {
  const arrow_curve_t curve = CurveOf(*this, f);
  const D3DXVECTOR3 step = curve.At(curve.g + 0.1f) - curve.At(curve.g);
  D3DXVECTOR3 d;
  // A path of no length gives a zero vector here, which callers must handle.
  D3DXVec3Normalize(&d, &step);
  return d;
}

D3DXMATRIX ArrowWorldAt(const D3DXVECTOR3& at, const D3DXVECTOR3& direction, float halfTurns, float size,
                        float axisOffset, float f) {
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  AxisAngleBetween(&axis, &angle, D3DXVECTOR3(0.0f, 1.0f, 0.0f), direction);
  D3DXQUATERNION alignment;
  D3DXQuaternionRotationAxis(&alignment, &axis, angle);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION spin;
  D3DXQuaternionRotationAxis(&spin, &up, halfTurns * D3DX_PI * f);
  D3DXQUATERNION turn;
  // The first factor is applied first: spin about up, then tilt onto the flight.
  D3DXQuaternionMultiply(&turn, &spin, &alignment);
  D3DXMATRIX ahead;
  D3DXMatrixTranslation(&ahead, 0.0f, axisOffset * (1.0f - 0.8f * f), 0.0f);
  const D3DXVECTOR3 scaling(size, size, size);
  D3DXMATRIX placed;
  D3DXMatrixTransformation(&placed, nullptr, nullptr, &scaling, nullptr, &turn, &at);
  D3DXMATRIX out;
  // The shift comes before the scaling, so it grows with `size`: offset 3 gives 3 x size at launch
  // and 0.6 x size on arrival.
  D3DXMatrixMultiply(&out, &ahead, &placed);
  return out;
}

}  // namespace efEffect
