// Matrices: products, inverse, decomposition and the builders of transforms, cameras and
// projections.
#include <cmath>
#include <cstring>

#include "platform/gfx/math/d3dx_math.h"

// Builds and combines 4x4 matrices for row vectors: translation sits in the fourth row, and in a
// product the left matrix acts first. Simple builders start from the identity and overwrite the
// entries they need, while the perspective ones start from an empty matrix. The composite
// transforms chain those pieces through the multiply function, with the 2D and affine variants
// converting their arguments and handing over to the general one. Inverse and determinant share
// one set of 2x2 minors. Nothing is retained between calls.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
  return out;
}

namespace {

using Row = float __attribute__((vector_size(16)));

// Copying through memcpy lets the source be any float array, without the 16-byte alignment a
// direct vector load would expect.
Row LoadRow(const float* at) {
  Row row;
  std::memcpy(&row, at, sizeof row);
  return row;
}

}  // namespace

// Row by row, each element summed from the first product to the last as written out one by one.
// Every row of `b` is read first and each row of `a` before its row of the product is stored, so
// `out` may be either of them without a copy.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  const Row b0 = LoadRow(b->m[0]);
  const Row b1 = LoadRow(b->m[1]);
  const Row b2 = LoadRow(b->m[2]);
  const Row b3 = LoadRow(b->m[3]);
#pragma GCC unroll 4
  for (int row = 0; row < 4; ++row) {
    const float* r = a->m[row];
    // Each scalar of a's row spreads over a whole row of b, so the result is a weighted sum of b's
    // rows. Order matters: a scale by 2 times a translation by 5 in x keeps 5 in the last row,
    // while the reverse product gives 10.
    const Row product = r[0] * b0 + r[1] * b1 + r[2] * b2 + r[3] * b3;
    std::memcpy(out->m[row], &product, sizeof product);
  }
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Filled separately so that out may be the same matrix as m; writing in place would overwrite
  // elements still to be read.
  D3DXMATRIX transposed;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) transposed.m[row][column] = m->m[column][row];
  }
  *out = transposed;
  return out;
}

namespace {

// The 2x2 minors of the top two rows (s) and of the bottom two rows (c); every cofactor of the
// matrix is a sum of products of one row element and these.
struct Minors {
  // The index stands for a column pair, in the order 01, 02, 03, 12, 13, 23, for both s and c. The
  // inverse formulas depend on this numbering.
  float s0, s1, s2, s3, s4, s5;
  float c0, c1, c2, c3, c4, c5;

  explicit Minors(const float (&a)[4][4])
      : s0(a[0][0] * a[1][1] - a[1][0] * a[0][1]),
        s1(a[0][0] * a[1][2] - a[1][0] * a[0][2]),
        s2(a[0][0] * a[1][3] - a[1][0] * a[0][3]),
        s3(a[0][1] * a[1][2] - a[1][1] * a[0][2]),
        s4(a[0][1] * a[1][3] - a[1][1] * a[0][3]),
        s5(a[0][2] * a[1][3] - a[1][2] * a[0][3]),
        c0(a[2][0] * a[3][1] - a[3][0] * a[2][1]),
        c1(a[2][0] * a[3][2] - a[3][0] * a[2][2]),
        c2(a[2][0] * a[3][3] - a[3][0] * a[2][3]),
        c3(a[2][1] * a[3][2] - a[3][1] * a[2][2]),
        c4(a[2][1] * a[3][3] - a[3][1] * a[2][3]),
        c5(a[2][2] * a[3][3] - a[3][2] * a[2][3]) {}

  // Expands along the top two rows, pairing each minor with the one over the other two columns,
  // such as s0 (columns 0 and 1) with c5 (columns 2 and 3). A scaling by 2, 3, 4 has s0 = 6 and c5
  // = 4, giving 24.
  float Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

// These helpers return by value, so the dereferenced pointer to the local is copied before the
// local goes away.
D3DXMATRIX TranslationMatrix(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX RotationMatrix(const D3DXQUATERNION& q) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationQuaternion(&m, &q);
}

// Lets the 2D builders express their plain angle, in radians, as the quaternion the general
// transformation takes.
D3DXQUATERNION RotationAboutZ(float angle) {
  const D3DXVECTOR3 axis(0.0f, 0.0f, 1.0f);
  D3DXQUATERNION q;
  return *D3DXQuaternionRotationAxis(&q, &axis, angle);
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return Minors(m->m).Determinant(); }

// Multiplies the transposed cofactors by 1/det. The determinant, if asked for, is stored even when
// it is zero; in that case the function returns null and leaves out alone. Only an exact zero
// counts as singular.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* matrix) {
  const float(&a)[4][4] = matrix->m;
  const Minors n(a);
  const float det = n.Determinant();
  if (determinant) *determinant = det;
  if (det == 0.0f) return nullptr;
  const float inv = 1.0f / det;
  // Results collect in a local because a refers to the input's own storage, which out may share,
  // and its elements are read up to the last line.
  D3DXMATRIX r;
  // Element [i][j] is the cofactor of a[j][i]. The first two columns therefore use the bottom-row
  // minors c and the last two the top-row minors s. For a scaling by 2, 4, 5 this line computes 4
  // * 5 / 40 = 0.5.
  r.m[0][0] = (a[1][1] * n.c5 - a[1][2] * n.c4 + a[1][3] * n.c3) * inv;
  r.m[0][1] = (-a[0][1] * n.c5 + a[0][2] * n.c4 - a[0][3] * n.c3) * inv;
  r.m[0][2] = (a[3][1] * n.s5 - a[3][2] * n.s4 + a[3][3] * n.s3) * inv;
  r.m[0][3] = (-a[2][1] * n.s5 + a[2][2] * n.s4 - a[2][3] * n.s3) * inv;
  r.m[1][0] = (-a[1][0] * n.c5 + a[1][2] * n.c2 - a[1][3] * n.c1) * inv;
  r.m[1][1] = (a[0][0] * n.c5 - a[0][2] * n.c2 + a[0][3] * n.c1) * inv;
  r.m[1][2] = (-a[3][0] * n.s5 + a[3][2] * n.s2 - a[3][3] * n.s1) * inv;
  r.m[1][3] = (a[2][0] * n.s5 - a[2][2] * n.s2 + a[2][3] * n.s1) * inv;
  r.m[2][0] = (a[1][0] * n.c4 - a[1][1] * n.c2 + a[1][3] * n.c0) * inv;
  r.m[2][1] = (-a[0][0] * n.c4 + a[0][1] * n.c2 - a[0][3] * n.c0) * inv;
  r.m[2][2] = (a[3][0] * n.s4 - a[3][1] * n.s2 + a[3][3] * n.s0) * inv;
  r.m[2][3] = (-a[2][0] * n.s4 + a[2][1] * n.s2 - a[2][3] * n.s0) * inv;
  r.m[3][0] = (-a[1][0] * n.c3 + a[1][1] * n.c1 - a[1][2] * n.c0) * inv;
  r.m[3][1] = (a[0][0] * n.c3 - a[0][1] * n.c1 + a[0][2] * n.c0) * inv;
  r.m[3][2] = (-a[3][0] * n.s3 + a[3][1] * n.s1 - a[3][2] * n.s0) * inv;
  r.m[3][3] = (a[2][0] * n.s3 - a[2][1] * n.s1 + a[2][2] * n.s0) * inv;
  *out = r;
  return out;
}

// The scales are the lengths of the first three rows; the rotation is read from the rows
// divided by them.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation,
                            D3DXVECTOR3* outTranslation, const D3DXMATRIX* m) {
  const D3DXVECTOR3 rows[3] = {D3DXVECTOR3(m->_11, m->_12, m->_13),
                               D3DXVECTOR3(m->_21, m->_22, m->_23),
                               D3DXVECTOR3(m->_31, m->_32, m->_33)};
  const D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]),
                          D3DXVec3Length(&rows[2]));
  // A row of zero length has no direction to recover and would be divided by zero below, so the
  // call fails before any output is written.
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return D3DERR_INVALIDCALL;
  D3DXMATRIX normalised;
  // Only the upper 3x3 is filled in the loop; the identity supplies the fourth row and column, so
  // the translation stays out of the rotation matrix. A row (0,3,0) becomes (0,1,0) with a scale
  // of 3.
  D3DXMatrixIdentity(&normalised);
  const float scales[3] = {scale.x, scale.y, scale.z};
  for (int row = 0; row < 3; ++row) {
    normalised.m[row][0] = rows[row].x / scales[row];
    normalised.m[row][1] = rows[row].y / scales[row];
    normalised.m[row][2] = rows[row].z / scales[row];
  }
  D3DXQuaternionRotationMatrix(outRotation, &normalised);
  *outScale = scale;
  *outTranslation = D3DXVECTOR3(m->_41, m->_42, m->_43);
  return D3D_OK;
}

// The offsets go in the fourth row, where a row vector (x, y, z, 1) picks them up through its last
// component.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

// Turns +y towards +z for a positive angle in radians: at a quarter turn the second row is
// (0,0,1), which is where (0,1,0) lands.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

// The minus sign sits in the first row here, unlike in the X and Z versions, because the cycle of
// axes runs from z to x: a quarter turn takes +z to +x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

// A quarter turn takes +x to +y, as the first row becomes (0,1,0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_12 = s;
  out->_21 = -s;
  out->_22 = c;
  return out;
}

// Applies roll about z first, then pitch about x, then yaw about y, the reverse of the parameter
// order. Changing the order of the products changes the resulting orientation.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  D3DXMATRIX rollMatrix;
  D3DXMATRIX pitchMatrix;
  D3DXMATRIX yawMatrix;
  D3DXMatrixRotationZ(&rollMatrix, roll);
  D3DXMatrixRotationX(&pitchMatrix, pitch);
  D3DXMatrixRotationY(&yawMatrix, yaw);
  // Reuses rollMatrix as the destination, which the multiply function permits.
  D3DXMatrixMultiply(&rollMatrix, &rollMatrix, &pitchMatrix);
  return D3DXMatrixMultiply(out, &rollMatrix, &yawMatrix);
}

// The formula holds only for a unit axis, hence the normalised copy. For axis (0,0,1) it reduces
// to the Z rotation: _11 = c, _12 = s and _33 = t + c = 1.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - c;
  D3DXMatrixIdentity(out);
  out->_11 = t * n.x * n.x + c;
  out->_12 = t * n.x * n.y + s * n.z;
  out->_13 = t * n.x * n.z - s * n.y;
  out->_21 = t * n.x * n.y - s * n.z;
  out->_22 = t * n.y * n.y + c;
  out->_23 = t * n.y * n.z + s * n.x;
  out->_31 = t * n.x * n.z + s * n.y;
  out->_32 = t * n.y * n.z - s * n.x;
  out->_33 = t * n.z * n.z + c;
  return out;
}

// Expects a unit quaternion, since nothing divides by its length. With z and w both about 0.7071,
// _11 is 1 - 2 * 0.5 = 0 and _12 is 1, the same quarter turn as the Z rotation builder gives.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x;
  const float y = q->y;
  const float z = q->z;
  const float w = q->w;
  D3DXMatrixIdentity(out);
  out->_11 = 1.0f - 2.0f * (y * y + z * z);
  out->_12 = 2.0f * (x * y + z * w);
  out->_13 = 2.0f * (x * z - y * w);
  out->_21 = 2.0f * (x * y - z * w);
  out->_22 = 1.0f - 2.0f * (x * x + z * z);
  out->_23 = 2.0f * (y * z + x * w);
  out->_31 = 2.0f * (x * z + y * w);
  out->_32 = 2.0f * (y * z - x * w);
  out->_33 = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

// Msc^-1 Msr^-1 Ms Msr Msc Mrc^-1 Mr Mrc Mt, each step left out when its argument is null.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation,
                                     const D3DXVECTOR3* scaling, const D3DXVECTOR3* rotationCenter,
                                     const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
  D3DXMATRIX result;
  D3DXMatrixIdentity(&result);
  // Appends a step by multiplying on the right, so steps take effect in the order they are called.
  // Building in result also leaves out untouched until the end.
  const auto then = [&result](const D3DXMATRIX& next) {
    D3DXMatrixMultiply(&result, &result, &next);
  };
  // The scaling centre and scaling rotation have no effect when scaling is null. Moving the centre
  // to the origin and back keeps it fixed: with centre x = 1 and scale 2, a point at 3 goes to 2,
  // then 4, then 5.
  if (scaling) {
    if (scalingCenter)
      then(TranslationMatrix(-scalingCenter->x, -scalingCenter->y, -scalingCenter->z));
    // Declared outside the branch because the same rotation is needed again after the scale.
    D3DXMATRIX turn;
    if (scalingRotation) {
      D3DXMatrixRotationQuaternion(&turn, scalingRotation);
      D3DXMATRIX unturn;
      // The transpose serves as the inverse, which is true for the pure rotation a unit quaternion
      // produces. Turning back first and forward after the scale makes the scale act along rotated
      // axes.
      then(*D3DXMatrixTranspose(&unturn, &turn));
    }
    D3DXMATRIX scale;
    then(*D3DXMatrixScaling(&scale, scaling->x, scaling->y, scaling->z));
    if (scalingRotation) then(turn);
    if (scalingCenter)
      then(TranslationMatrix(scalingCenter->x, scalingCenter->y, scalingCenter->z));
  }
  // A rotation centre given without a rotation is ignored, as the two translations would cancel
  // out.
  if (rotation) {
    if (rotationCenter) {
      then(TranslationMatrix(-rotationCenter->x, -rotationCenter->y, -rotationCenter->z));
    }
    then(RotationMatrix(*rotation));
    if (rotationCenter)
      then(TranslationMatrix(rotationCenter->x, rotationCenter->y, rotationCenter->z));
  }
  if (translation) then(TranslationMatrix(translation->x, translation->y, translation->z));
  *out = result;
  return out;
}

// Null arguments become neutral values here instead of being passed on as null, so every step of
// the general function runs. Without a scaling, the two scaling turns surround an identity and
// cancel, up to rounding.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter,
                                       float scalingRotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotationCenter, float rotation,
                                       const D3DXVECTOR2* translation) {
  const D3DXVECTOR3 scalingCenter3 =
      scalingCenter ? D3DXVECTOR3(scalingCenter->x, scalingCenter->y, 0.0f) : D3DXVECTOR3(0, 0, 0);
  // A z scale of 1 leaves depth unchanged by the 2D scaling.
  const D3DXVECTOR3 scaling3 =
      scaling ? D3DXVECTOR3(scaling->x, scaling->y, 1.0f) : D3DXVECTOR3(1, 1, 1);
  const D3DXVECTOR3 rotationCenter3 = rotationCenter
                                          ? D3DXVECTOR3(rotationCenter->x, rotationCenter->y, 0.0f)
                                          : D3DXVECTOR3(0, 0, 0);
  const D3DXVECTOR3 translation3 =
      translation ? D3DXVECTOR3(translation->x, translation->y, 0.0f) : D3DXVECTOR3(0, 0, 0);
  const D3DXQUATERNION scalingTurn = RotationAboutZ(scalingRotation);
  const D3DXQUATERNION turn = RotationAboutZ(rotation);
  return D3DXMatrixTransformation(out, &scalingCenter3, &scalingTurn, &scaling3, &rotationCenter3,
                                  &turn, &translation3);
}

// Ms Mrc^-1 Mr Mrc Mt.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling,
                                           const D3DXVECTOR3* rotationCenter,
                                           const D3DXQUATERNION* rotation,
                                           const D3DXVECTOR3* translation) {
  // An equal scale on all axes looks the same from any orientation, so no scaling rotation is
  // needed, and without a centre it grows from the origin.
  const D3DXVECTOR3 scale(scaling, scaling, scaling);
  return D3DXMatrixTransformation(out, nullptr, nullptr, &scale, rotationCenter, rotation,
                                  translation);
}

D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, float scaling,
                                             const D3DXVECTOR2* rotationCenter, float rotation,
                                             const D3DXVECTOR2* translation) {
  // Unlike the 3D affine version, z keeps a scale of 1 while x and y share the given one.
  const D3DXVECTOR3 scale(scaling, scaling, 1.0f);
  const D3DXVECTOR3 rotationCenter3 = rotationCenter
                                          ? D3DXVECTOR3(rotationCenter->x, rotationCenter->y, 0.0f)
                                          : D3DXVECTOR3(0, 0, 0);
  const D3DXVECTOR3 translation3 =
      translation ? D3DXVECTOR3(translation->x, translation->y, 0.0f) : D3DXVECTOR3(0, 0, 0);
  const D3DXQUATERNION turn = RotationAboutZ(rotation);
  return D3DXMatrixTransformation(out, nullptr, nullptr, &scale, &rotationCenter3, &turn,
                                  &translation3);
}

// Builds the inverse of the camera's placement: the eye maps to the origin and the line of sight
// to +z. With the eye at (0,0,-5) looking at the origin and up along +y, the axes stay as they are
// and _43 is 5, so the target lies 5 units ahead. The up vector must not be parallel to the line
// of sight, or its cross product has no direction.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zAxis;
  D3DXVECTOR3 xAxis;
  D3DXVECTOR3 yAxis;
  D3DXVec3Subtract(&zAxis, at, eye);
  D3DXVec3Normalize(&zAxis, &zAxis);
  D3DXVec3Cross(&xAxis, up, &zAxis);
  // up need not be perpendicular to the view, so this cross product can be shorter than 1. The
  // next one joins two perpendicular unit vectors and needs no normalising.
  D3DXVec3Normalize(&xAxis, &xAxis);
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  D3DXMatrixIdentity(out);
  // The axes fill columns, not rows; for perpendicular unit axes that transpose is the inverse
  // rotation, taking world directions into view space.
  out->_11 = xAxis.x;
  out->_21 = xAxis.y;
  out->_31 = xAxis.z;
  out->_12 = yAxis.x;
  out->_22 = yAxis.y;
  out->_32 = yAxis.z;
  out->_13 = zAxis.x;
  out->_23 = zAxis.y;
  out->_33 = zAxis.z;
  out->_41 = -D3DXVec3Dot(&xAxis, eye);
  out->_42 = -D3DXVec3Dot(&yAxis, eye);
  out->_43 = -D3DXVec3Dot(&zAxis, eye);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar) {
  // fovY is the full vertical angle in radians, so half of it is used. A right angle gives a
  // yScale of 1, and an aspect of 2 then makes xScale 0.5.
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  *out = D3DXMATRIX();
  out->_11 = xScale;
  out->_22 = yScale;
  // Together with _43 this maps zNear to depth 0 and zFar to 1 after the division by w. With 1 and
  // 101, _33 is 1.01 and _43 is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. The two
  // distances must differ.
  out->_33 = zFar / (zFar - zNear);
  // Copies view-space z into w, which produces the perspective divide; _44 must stay zero for w to
  // be exactly z.
  out->_34 = 1.0f;
  out->_43 = zNear * zFar / (zNear - zFar);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float width, float height, float zNear,
                                    float zFar) {
  *out = D3DXMATRIX();
  // width and height measure the view volume at the near plane: a point at x = width / 2 and z =
  // zNear gets x = zNear and w = zNear, which divides to 1.
  out->_11 = 2.0f * zNear / width;
  out->_22 = 2.0f * zNear / height;
  out->_33 = zFar / (zFar - zNear);
  out->_34 = 1.0f;
  out->_43 = zNear * zFar / (zNear - zFar);
  return out;
}

// Keeps w at 1 by starting from the identity, so size does not shrink with distance and depth is
// linear, (z - zNear) / (zFar - zNear). A width of 800 puts x = 400 at 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar) {
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / width;
  out->_22 = 2.0f / height;
  out->_33 = 1.0f / (zFar - zNear);
  out->_43 = zNear / (zNear - zFar);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                       float top, float zNear, float zFar) {
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / (right - left);
  out->_22 = 2.0f / (top - bottom);
  out->_33 = 1.0f / (zFar - zNear);
  // Shifts the middle of the range to zero: left 0 and right 800 give -1 here, so x = 0 lands on
  // -1 and x = 800 on 1.
  out->_41 = (left + right) / (left - right);
  // Passing a bottom greater than top flips y, as suits coordinates growing downwards: bottom 600
  // and top 0 send y = 0 to 1 and y = 600 to -1.
  out->_42 = (top + bottom) / (bottom - top);
  out->_43 = zNear / (zNear - zFar);
  return out;
}
