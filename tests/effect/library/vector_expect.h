#pragma once
// Checks on vectors and matrices that the effect tests share.
#include <gtest/gtest.h>

#include "platform/gfx/math/d3dx_math.h"

namespace fx_test {

inline void ExpectNear3(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The direction `v` turned (and scaled) by `m`, without its translation.
inline D3DXVECTOR3 Mapped(const D3DXMATRIX& m, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

}  // namespace fx_test
