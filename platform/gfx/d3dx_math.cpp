/*
 * Does the arithmetic for vectors and 4 x 4 matrices, including the view and projection matrices.
 * Products, cross products and inverses are worked out completely before the output is written, so
 * the output may be one of the inputs. The look-at matrix is built from the vector functions and
 * relies on this when it normalizes in place.
 */
#include "platform/gfx/d3dx_math.h"

#include <cmath>

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z);
  return out;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out =
      D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

// Only an exact length of 0 takes the zero branch, which avoids a division by zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
  }
  return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  // D3DXMATRIX() has cleared all the elements, so only the diagonal is left to set.
  for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX product;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      product.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column] +
                               a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
    }
  }
  *out = product;
  return out;
}

// Inverse by cofactors: the 2x2 minors of the top and bottom row pairs give every cofactor.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* matrix) {
  const float(&a)[4][4] = matrix->m;
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  // Each minor of the top two rows is multiplied by the complementary minor of the bottom two,
  // with alternating signs.
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Stored before the singular test, so the caller can read the 0 even when null is returned.
  if (determinant) *determinant = det;
  if (det == 0.0f) return nullptr;
  const float inv = 1.0f / det;
  // Collected apart from `out`, because `a` still refers to the input and `out` may be the same
  // matrix.
  D3DXMATRIX r;
  r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
  r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
  r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
  r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
  r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
  r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
  r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
  r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
  r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
  r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
  r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
  r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
  r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
  r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
  r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
  r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
  *out = r;
  return out;
}

// Maps view depth zNear to 0 and zFar to 1 after the division by w, which _34 sets to the view z.
// With planes 1 and 101, _33 is 1.01 and _43 is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101
// = 1. The planes must differ and `aspect` must not be 0.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar) {
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  const float depth = zFar / (zFar - zNear);
  *out = D3DXMATRIX();
  out->_11 = xScale;
  out->_22 = yScale;
  out->_33 = depth;
  out->_34 = 1.0f;
  out->_43 = zNear * zFar / (zNear - zFar);
  return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zAxis;
  D3DXVECTOR3 xAxis;
  D3DXVECTOR3 yAxis;
  D3DXVec3Subtract(&zAxis, at, eye);
  D3DXVec3Normalize(&zAxis, &zAxis);
  // `up` must not be parallel to the view direction: the cross product would be zero, and xAxis
  // and yAxis would both stay zero.
  D3DXVec3Cross(&xAxis, up, &zAxis);
  D3DXVec3Normalize(&xAxis, &xAxis);
  // Needs no normalizing, as it is the product of two perpendicular unit vectors.
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  *out = D3DXMATRIX();
  out->_11 = xAxis.x;
  out->_21 = xAxis.y;
  out->_31 = xAxis.z;
  out->_12 = yAxis.x;
  out->_22 = yAxis.y;
  out->_32 = yAxis.z;
  out->_13 = zAxis.x;
  out->_23 = zAxis.y;
  out->_33 = zAxis.z;
  // Moves the eye to the origin. For an eye at (0, 0, -5) looking at the origin with up (0, 1, 0),
  // the axes are those of the world and _43 is 5, so the target lies 5 units ahead.
  out->_41 = -D3DXVec3Dot(&xAxis, eye);
  out->_42 = -D3DXVec3Dot(&yAxis, eye);
  out->_43 = -D3DXVec3Dot(&zAxis, eye);
  out->_44 = 1.0f;
  return out;
}
