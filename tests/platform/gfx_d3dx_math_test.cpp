// Matrix and vector helpers with Direct3D's conventions: row vectors, left-handed, float.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/d3dx_math.h"

namespace {

// Transforms (x, y, z, 1) as a row vector and divides by w.
D3DXVECTOR3 Project(const D3DXMATRIX& m, float x, float y, float z) {
  const float tx = x * m._11 + y * m._21 + z * m._31 + m._41;
  const float ty = x * m._12 + y * m._22 + z * m._32 + m._42;
  const float tz = x * m._13 + y * m._23 + z * m._33 + m._43;
  const float tw = x * m._14 + y * m._24 + z * m._34 + m._44;
  return D3DXVECTOR3(tx / tw, ty / tw, tz / tw);
}

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(GfxD3dxMath, PerspectiveMapsNearAndFarPlanesToZeroAndOne) {
  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, 3.14159265f / 2.0f, 2.0f, 1.0f, 101.0f);
  EXPECT_NEAR(p._11, 0.5f, 1e-6f);
  EXPECT_NEAR(p._22, 1.0f, 1e-6f);
  EXPECT_EQ(p._34, 1.0f);
  EXPECT_EQ(p._44, 0.0f);
  EXPECT_FLOAT_EQ(p._33, 101.0f / 100.0f);
  EXPECT_FLOAT_EQ(p._43, -101.0f / 100.0f);
  ExpectNear(Project(p, 0.0f, 0.0f, 1.0f), 0.0f, 0.0f, 0.0f);
  ExpectNear(Project(p, 0.0f, 0.0f, 101.0f), 0.0f, 0.0f, 1.0f);
  ExpectNear(Project(p, 20.0f, 10.0f, 10.0f), 1.0f, 1.0f, Project(p, 0, 0, 10).z);
}

TEST(GfxD3dxMath, LookAtIsLeftHanded) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f);
  const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  ExpectNear(Project(view, 0.0f, 0.0f, -5.0f), 0.0f, 0.0f, 0.0f);
  ExpectNear(Project(view, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 5.0f);
  ExpectNear(Project(view, 1.0f, 2.0f, 0.0f), 1.0f, 2.0f, 5.0f);

  const D3DXVECTOR3 side(10.0f, 0.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &side, &at, &up);  // looking down -x: world +z is on the right
  ExpectNear(Project(view, 0.0f, 0.0f, 1.0f), 1.0f, 0.0f, 10.0f);
}

TEST(GfxD3dxMath, InverseUndoesTheMatrixAndRefusesSingularOnes) {
  D3DXMATRIX m;
  const float values[16] = {2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 7, 1};
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = values[i];
  D3DXMATRIX inverse;
  float determinant = 0.0f;
  ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
  EXPECT_NEAR(determinant, 25.0f, 1e-4f);
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &m, &inverse);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
  }
  // The output may be an input.
  D3DXMatrixMultiply(&m, &m, &inverse);
  EXPECT_NEAR(m._41, 0.0f, 1e-5f);
  EXPECT_NEAR(m._44, 1.0f, 1e-5f);

  D3DXMATRIX singular{};
  singular._11 = 1.0f;
  D3DXMATRIX untouched;
  D3DXMatrixIdentity(&untouched);
  EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &singular), nullptr);
  EXPECT_EQ(determinant, 0.0f);
  EXPECT_EQ(untouched._22, 1.0f);
}

TEST(GfxD3dxMath, NormalisingAZeroVectorGivesZero) {
  const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 out(9.0f, 9.0f, 9.0f);
  D3DXVec3Normalize(&out, &zero);
  ExpectNear(out, 0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 v(3.0f, 0.0f, 4.0f);
  D3DXVec3Normalize(&out, &v);
  ExpectNear(out, 0.6f, 0.0f, 0.8f);
}

}  // namespace
