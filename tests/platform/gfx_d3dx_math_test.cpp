// Matrix, vector, quaternion, plane and colour helpers with Direct3D's conventions: row vectors,
// left-handed, float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/gfx/math/d3dx_color.h"
#include "platform/gfx/math/d3dx_math.h"

namespace {

// Transforms (x, y, z, 1) as a row vector and divides by w.
D3DXVECTOR3 Project(const D3DXMATRIX& m, float x, float y, float z) {
  // With row vectors each output is the dot product of (x, y, z, 1) with one matrix column, so the
  // fourth row adds the translation. The caller must pick a point whose w is not zero.
  const float tx = x * m._11 + y * m._21 + z * m._31 + m._41;
  const float ty = x * m._12 + y * m._22 + z * m._32 + m._42;
  const float tz = x * m._13 + y * m._23 + z * m._33 + m._43;
  const float tw = x * m._14 + y * m._24 + z * m._34 + m._44;
  return D3DXVECTOR3(tx / tw, ty / tw, tz / tw);
}

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectNear(const D3DXQUATERNION& q, float x, float y, float z, float w) {
  EXPECT_NEAR(q.x, x, 1e-5f);
  EXPECT_NEAR(q.y, y, 1e-5f);
  EXPECT_NEAR(q.z, z, 1e-5f);
  EXPECT_NEAR(q.w, w, 1e-5f);
}

// Reports row and column on failure, since a plain mismatch would not say which of the sixteen
// elements was off.
void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "row " << r << " column " << c;
    }
  }
}

// A quaternion and its negative are the same rotation.
void ExpectSameRotation(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected) {
  // A negative dot product means the two lie on opposite sides of the quaternion sphere. Flipping
  // one then lets the components be compared directly.
  const float sign = D3DXQuaternionDot(&actual, &expected) < 0.0f ? -1.0f : 1.0f;
  ExpectNear(actual * sign, expected.x, expected.y, expected.z, expected.w);
}

D3DXVECTOR3 Transformed(const D3DXMATRIX& m, float x, float y, float z) {
  const D3DXVECTOR3 v(x, y, z);
  D3DXVECTOR3 out;
  // The function returns its output pointer. Dereferencing it copies the value out before the
  // local goes away, and AxisAngle below relies on the same.
  return *D3DXVec3TransformCoord(&out, &v, &m);
}

// The axis may have any length, since the tests pass ones such as (1, 2, 3) and (0, 3, 0); the
// angle is in radians.
D3DXQUATERNION AxisAngle(float x, float y, float z, float angle) {
  const D3DXVECTOR3 axis(x, y, z);
  D3DXQUATERNION q;
  return *D3DXQuaternionRotationAxis(&q, &axis, angle);
}

constexpr float kQuarterTurn = D3DX_PI / 2.0f;

// A 90 degree vertical field gives _22 = cot(45 degrees) = 1, and the aspect of 2 halves that for
// _11. Depth uses far / (far - near) = 101 / 100 for _33 and minus near times that for _43, so z =
// 1 gives 0 and z = 101 gives 1 after the divide by w.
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
  // At distance 10 the view is 10 high and 20 wide on each side of the axis, so this point is the
  // top right corner. Its expected z comes from the same matrix, so only x and y are really
  // tested.
  ExpectNear(Project(p, 20.0f, 10.0f, 10.0f), 1.0f, 1.0f, Project(p, 0, 0, 10).z);
}

TEST(GfxD3dxMath, LookAtIsLeftHanded) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f);
  const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The eye maps to the origin, and the point looked at lands 5 ahead on positive z, which is what
  // makes the view left-handed.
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
  // Fills the matrix row by row: element 12 goes to row 3, column 0, the x translation.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = values[i];
  D3DXMATRIX inverse;
  float determinant = 0.0f;
  ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
  // The last column is (0, 0, 0, 1), so the determinant is that of the upper 3 by 3 block: 2 * (3
  // * 4) + 1 * (1 * 1) = 25.
  EXPECT_NEAR(determinant, 25.0f, 1e-4f);
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &m, &inverse);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
  }
  // The output may be an input.
  D3DXMatrixMultiply(&m, &m, &inverse);
  // The product was written over its own first factor. Had elements been overwritten before their
  // last use, the result would no longer be the identity.
  EXPECT_NEAR(m._41, 0.0f, 1e-5f);
  EXPECT_NEAR(m._44, 1.0f, 1e-5f);

  D3DXMATRIX singular{};
  singular._11 = 1.0f;
  D3DXMATRIX untouched;
  D3DXMatrixIdentity(&untouched);
  // Failure shows as a null return. The determinant is still written, as 0, while the output
  // matrix keeps its old contents, here the identity.
  EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &singular), nullptr);
  EXPECT_EQ(determinant, 0.0f);
  EXPECT_EQ(untouched._22, 1.0f);
}

TEST(GfxD3dxMath, NormalisingAZeroVectorGivesZero) {
  const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
  // Filled with nines so that a call that writes nothing is caught as well as one that divides by
  // a zero length.
  D3DXVECTOR3 out(9.0f, 9.0f, 9.0f);
  D3DXVec3Normalize(&out, &zero);
  ExpectNear(out, 0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 v(3.0f, 0.0f, 4.0f);
  D3DXVec3Normalize(&out, &v);
  ExpectNear(out, 0.6f, 0.0f, 0.8f);
}

// A quarter turn about x takes y to z, about y takes z to x and hence x to -z, and about z takes x
// to y. The axis, yaw and quaternion builders all turn about y, so they must agree with the plain
// y rotation.
TEST(GfxD3dxMath, RotationsTurnClockwiseLookingDownTheAxisAsInALeftHandedSystem) {
  struct Case {
    const char* name;
    D3DXMATRIX matrix;
    D3DXVECTOR3 from;
    D3DXVECTOR3 to;
  };
  // These receive the builders' output. Each table row dereferences the returned pointer and so
  // holds its own copy of the matrix.
  D3DXMATRIX x, y, z, axis, yawPitchRoll, fromQuaternion;
  // Twice unit length on purpose: the builder has to normalise the axis, or the matrix would scale
  // as well as turn.
  const D3DXVECTOR3 longUpAxis(0.0f, 2.0f, 0.0f);
  const D3DXQUATERNION aboutY = AxisAngle(0.0f, 1.0f, 0.0f, kQuarterTurn);
  const Case cases[] = {
      {"X", *D3DXMatrixRotationX(&x, kQuarterTurn), {0, 1, 0}, {0, 0, 1}},
      {"Y", *D3DXMatrixRotationY(&y, kQuarterTurn), {1, 0, 0}, {0, 0, -1}},
      {"Z", *D3DXMatrixRotationZ(&z, kQuarterTurn), {1, 0, 0}, {0, 1, 0}},
      {"axis (not unit)",
       *D3DXMatrixRotationAxis(&axis, &longUpAxis, kQuarterTurn),
       {1, 0, 0},
       {0, 0, -1}},
      {"yaw",
       *D3DXMatrixRotationYawPitchRoll(&yawPitchRoll, kQuarterTurn, 0, 0),
       {1, 0, 0},
       {0, 0, -1}},
      {"quaternion",
       *D3DXMatrixRotationQuaternion(&fromQuaternion, &aboutY),
       {1, 0, 0},
       {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(Transformed(c.matrix, c.from.x, c.from.y, c.from.z), c.to.x, c.to.y, c.to.z);
  }
}

TEST(GfxD3dxMath, YawPitchRollTurnsByRollThenPitchThenYaw) {
  // Rz(1.1) Rx(-0.3) Ry(0.7), worked out in double precision.
  const float expected[3][3] = {{0.17726198f, 0.85140291f, -0.49365097f},
                                {-0.76798832f, 0.43333693f, 0.47160688f},
                                {0.61544466f, 0.29552021f, 0.73068165f}};
  D3DXMATRIX m;
  // The arguments come as yaw, pitch, roll, the reverse of the order in which they act. Row 2,
  // column 1 of the result depends on pitch alone: -sin(-0.3) = 0.29552.
  D3DXMatrixRotationYawPitchRoll(&m, 0.7f, -0.3f, 1.1f);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), expected[r][c], 1e-6f);
  }
  EXPECT_EQ(m._44, 1.0f);
  EXPECT_EQ(m._41, 0.0f);

  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, 0.7f, -0.3f, 1.1f);
  D3DXMATRIX fromQuaternion;
  // The quaternion route must reach the same matrix as the direct one, which ties both functions
  // to a single turning order.
  ExpectNear(*D3DXMatrixRotationQuaternion(&fromQuaternion, &q), m);
}

TEST(GfxD3dxMath, QuaternionProductTurnsByTheFirstThenTheSecond) {
  const D3DXQUATERNION aboutX = AxisAngle(1.0f, 0.0f, 0.0f, kQuarterTurn);
  const D3DXQUATERNION aboutY = AxisAngle(0.0f, 1.0f, 0.0f, kQuarterTurn);
  D3DXQUATERNION both;
  // The first factor acts first, matching the matrix product for row vectors. Swapping the factors
  // would send the test vector elsewhere.
  D3DXQuaternionMultiply(&both, &aboutX, &aboutY);
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &both);
  // (0, 1, 0) -> about x -> (0, 0, 1) -> about y -> (1, 0, 0)
  ExpectNear(Transformed(m, 0.0f, 1.0f, 0.0f), 1.0f, 0.0f, 0.0f);

  // The same as the product of the matrices, in the same order, for arbitrary turns.
  const D3DXQUATERNION q1 = AxisAngle(1.0f, 2.0f, 3.0f, 0.5f);
  // The two axes are not parallel, so the turns do not commute and a swapped order cannot pass.
  const D3DXQUATERNION q2 = AxisAngle(-1.0f, 0.0f, 2.0f, 1.3f);
  D3DXMATRIX m1, m2, fromProduct;
  D3DXMatrixRotationQuaternion(&m1, &q1);
  D3DXMatrixRotationQuaternion(&m2, &q2);
  const D3DXQUATERNION product = q1 * q2;
  ExpectNear(*D3DXMatrixRotationQuaternion(&fromProduct, &product), m1 * m2);

  // In place, on either side.
  D3DXQUATERNION inPlace = q1;
  // The output aliases first one factor and then the other. Each component of the product needs
  // all components of both inputs, so nothing may be stored until everything is read.
  D3DXQuaternionMultiply(&inPlace, &inPlace, &q2);
  EXPECT_EQ(inPlace, product);
  inPlace = q2;
  D3DXQuaternionMultiply(&inPlace, &q1, &inPlace);
  EXPECT_EQ(inPlace, product);
}

TEST(GfxD3dxMath, QuaternionInverseConjugateAndAxisAngleUndoEachOther) {
  // Doubling the unit quaternion gives length 2. The inverse then has to divide the conjugate by
  // the squared length, 4; the conjugate alone would give a product of 4 instead of 1.
  const D3DXQUATERNION q = AxisAngle(0.0f, 3.0f, 0.0f, 1.2f) * 2.0f;  // not unit length
  D3DXQUATERNION inverse;
  D3DXQuaternionInverse(&inverse, &q);
  ExpectNear(q * inverse, 0.0f, 0.0f, 0.0f, 1.0f);
  D3DXQUATERNION conjugate;
  D3DXQuaternionConjugate(&conjugate, &q);
  // The conjugate only flips the vector part, so it keeps the length of 2 and undoes the turn only
  // for unit input.
  ExpectNear(conjugate, -q.x, -q.y, -q.z, q.w);
  D3DXQUATERNION unit;
  D3DXQuaternionNormalize(&unit, &q);
  EXPECT_NEAR(D3DXQuaternionLength(&unit), 1.0f, 1e-6f);

  D3DXVECTOR3 axis;
  float angle = 0.0f;
  D3DXQuaternionToAxisAngle(&unit, &axis, &angle);
  EXPECT_NEAR(angle, 1.2f, 1e-5f);
  // The axis comes back as the raw vector part, sin(angle / 2) long, not as a unit vector: half of
  // 1.2 is 0.6.
  ExpectNear(axis, 0.0f, std::sin(0.6f), 0.0f);

  const D3DXQUATERNION zero(0.0f, 0.0f, 0.0f, 0.0f);
  // With a zero quaternion there is no length to divide by, so both functions must give zero back
  // rather than NaN.
  EXPECT_EQ(*D3DXQuaternionInverse(&inverse, &zero), zero);
  EXPECT_EQ(*D3DXQuaternionNormalize(&unit, &zero), zero);
  D3DXQuaternionIdentity(&unit);
  ExpectNear(unit, 0.0f, 0.0f, 0.0f, 1.0f);
}

TEST(GfxD3dxMath, QuaternionFromMatrixRecoversEveryKindOfTurn) {
  // Small turns take the trace branch; half turns about each axis take the diagonal ones.
  const D3DXQUATERNION turns[] = {
      AxisAngle(1.0f, 2.0f, 3.0f, 0.5f),    AxisAngle(1.0f, 0.1f, 0.2f, 3.0f),
      AxisAngle(0.1f, 1.0f, 0.2f, 3.0f),    AxisAngle(0.2f, 0.1f, 1.0f, 3.0f),
      AxisAngle(1.0f, 0.0f, 0.0f, D3DX_PI),
  };
  // The trace of a rotation is 1 + 2 cos(angle): about 2.76 for 0.5 radians and -0.98 for 3
  // radians. The three long turns each have a different largest axis component, so each diagonal
  // element gets its turn as the largest.
  for (const D3DXQUATERNION& q : turns) {
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXQUATERNION back;
    D3DXQuaternionRotationMatrix(&back, &m);
    // The matrix does not keep the quaternion's sign, so either sign is a correct answer.
    ExpectSameRotation(back, q);
  }
}

TEST(GfxD3dxMath, SlerpFollowsTheShorterArcAtConstantSpeed) {
  D3DXQUATERNION identity;
  D3DXQuaternionIdentity(&identity);
  const D3DXQUATERNION quarter = AxisAngle(0.0f, 1.0f, 0.0f, kQuarterTurn);
  D3DXQUATERNION out;
  // Halfway through a quarter turn is 45 degrees, so y is sin(22.5 degrees) = 0.38268 and w is
  // cos(22.5 degrees) = 0.92388.
  ExpectNear(*D3DXQuaternionSlerp(&out, &identity, &quarter, 0.5f), 0.0f, 0.38268343f, 0.0f,
             0.92387953f);
  // The weights 0 and 1 must reproduce the two ends.
  ExpectNear(*D3DXQuaternionSlerp(&out, &identity, &quarter, 0.0f), 0.0f, 0.0f, 0.0f, 1.0f);
  ExpectNear(*D3DXQuaternionSlerp(&out, &identity, &quarter, 1.0f), quarter.x, quarter.y, quarter.z,
             quarter.w);
  // -quarter is the same turn; the blend must not go the long way round through it.
  const D3DXQUATERNION negated = -quarter;
  ExpectNear(*D3DXQuaternionSlerp(&out, &identity, &negated, 0.5f), 0.0f, 0.38268343f, 0.0f,
             0.92387953f);
  // Equal inputs give the input, not a division by a vanishing sine.
  ExpectNear(*D3DXQuaternionSlerp(&out, &quarter, &quarter, 0.3f), quarter.x, quarter.y, quarter.z,
             quarter.w);
}

// Composing and then splitting a matrix must return the parts. The upper rows are the turned axes
// stretched by 2, 3 and 4, so their lengths carry the scale. A zero scale turns one row into zeros
// and loses that axis, so it has to be refused.
TEST(GfxD3dxMath, DecomposeUndoesTransformationAndRefusesZeroScale) {
  const D3DXVECTOR3 scaling(2.0f, 3.0f, 4.0f);
  const D3DXQUATERNION rotation = AxisAngle(1.0f, 2.0f, 3.0f, 0.8f);
  const D3DXVECTOR3 translation(5.0f, -6.0f, 7.0f);
  D3DXMATRIX m;
  // Each null argument leaves its step out: no centres and no turned scaling axes here, just
  // scale, then rotation, then translation.
  D3DXMatrixTransformation(&m, nullptr, nullptr, &scaling, nullptr, &rotation, &translation);
  D3DXVECTOR3 scale, position;
  D3DXQUATERNION turn;
  ASSERT_EQ(D3DXMatrixDecompose(&scale, &turn, &position, &m), D3D_OK);
  ExpectNear(scale, 2.0f, 3.0f, 4.0f);
  ExpectSameRotation(turn, rotation);
  // Compared exactly: without centres the translation goes into the fourth row unchanged.
  EXPECT_EQ(position, translation);

  const D3DXVECTOR3 flat(1.0f, 0.0f, 1.0f);
  D3DXMatrixTransformation(&m, nullptr, nullptr, &flat, nullptr, &rotation, &translation);
  // Preset to nines to show that a refused matrix leaves the scale output alone.
  scale = D3DXVECTOR3(9.0f, 9.0f, 9.0f);
  EXPECT_EQ(D3DXMatrixDecompose(&scale, &turn, &position, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(scale, D3DXVECTOR3(9.0f, 9.0f, 9.0f));
}

TEST(GfxD3dxMath, TransformationScalesAndTurnsAboutTheirCentres) {
  const D3DXVECTOR3 scalingCenter(1.0f, 1.0f, 1.0f);
  const D3DXVECTOR3 doubled(2.0f, 2.0f, 2.0f);
  D3DXMATRIX m;
  D3DXMatrixTransformation(&m, &scalingCenter, nullptr, &doubled, nullptr, nullptr, nullptr);
  // The centre stays put while other points move away from it: x = 2 is 1 from the centre, doubles
  // to 2 and lands on 3.
  ExpectNear(Transformed(m, 1.0f, 1.0f, 1.0f), 1.0f, 1.0f, 1.0f);
  ExpectNear(Transformed(m, 2.0f, 1.0f, 1.0f), 3.0f, 1.0f, 1.0f);

  // The scaling axes turned a quarter about z: x-scaling stretches world y.
  const D3DXQUATERNION axesTurn = AxisAngle(0.0f, 0.0f, 1.0f, kQuarterTurn);
  const D3DXVECTOR3 stretchX(2.0f, 1.0f, 1.0f);
  D3DXMatrixTransformation(&m, nullptr, &axesTurn, &stretchX, nullptr, nullptr, nullptr);
  ExpectNear(Transformed(m, 0.0f, 1.0f, 0.0f), 0.0f, 2.0f, 0.0f);
  ExpectNear(Transformed(m, 1.0f, 0.0f, 0.0f), 1.0f, 0.0f, 0.0f);

  // Rotation about a centre, then translation.
  const D3DXVECTOR3 rotationCenter(1.0f, 0.0f, 0.0f);
  const D3DXQUATERNION aboutY = AxisAngle(0.0f, 1.0f, 0.0f, kQuarterTurn);
  const D3DXVECTOR3 lift(0.0f, 10.0f, 0.0f);
  D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &rotationCenter, &aboutY, &lift);
  // The rotation centre itself only receives the lift. The point (2, 0, 0) is (1, 0, 0) from the
  // centre, turns to (0, 0, -1), and with centre and lift added ends at (1, 10, -1).
  ExpectNear(Transformed(m, 1.0f, 0.0f, 0.0f), 1.0f, 10.0f, 0.0f);
  ExpectNear(Transformed(m, 2.0f, 0.0f, 0.0f), 1.0f, 10.0f, -1.0f);

  const D3DXVECTOR3 forward(0.0f, 0.0f, 5.0f);
  D3DXMatrixAffineTransformation(&m, 2.0f, &rotationCenter, &aboutY, &forward);
  // The affine form scales about the origin first: (1, 0, 0) becomes (2, 0, 0), turns about (1, 0,
  // 0) to (1, 0, -1), and moves forward 5 to z = 4.
  ExpectNear(Transformed(m, 1.0f, 0.0f, 0.0f), 1.0f, 0.0f, 4.0f);

  // 2D: (2, 2) scaled (2, 3) about (1, 1) is (3, 4), a quarter turn about the origin gives
  // (-4, 3), then moved by (10, 0).
  const D3DXVECTOR2 center2(1.0f, 1.0f);
  const D3DXVECTOR2 scaling2(2.0f, 3.0f);
  const D3DXVECTOR2 move2(10.0f, 0.0f);
  D3DXMatrixTransformation2D(&m, &center2, 0.0f, &scaling2, nullptr, kQuarterTurn, &move2);
  ExpectNear(Transformed(m, 2.0f, 2.0f, 0.0f), 6.0f, 3.0f, 0.0f);
  const D3DXVECTOR2 rotationCenter2(1.0f, 0.0f);
  const D3DXVECTOR2 up2(0.0f, 1.0f);
  D3DXMatrixAffineTransformation2D(&m, 2.0f, &rotationCenter2, kQuarterTurn, &up2);
  // The same steps in 2D: (1, 0) doubles to (2, 0), turns about (1, 0) to (1, 1), then moves up to
  // (1, 2).
  ExpectNear(Transformed(m, 1.0f, 0.0f, 0.0f), 1.0f, 2.0f, 0.0f);

  // With everything left out the result must be the identity exactly, with no rounding left over
  // from skipped steps.
  D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  D3DXMATRIX identity;
  EXPECT_EQ(m, *D3DXMatrixIdentity(&identity));
}

TEST(GfxD3dxMath, MatrixOperatorsTransposeAndDeterminantAgree) {
  const D3DXMATRIX a(2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 7, 1);
  const D3DXMATRIX b(1, 2, 0, 0, 0, 1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&a), 25.0f);
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &a);
  // The x translation from the fourth row moves to the fourth column; the determinant does not
  // change under transposition.
  EXPECT_EQ(t._14, 5.0f);
  EXPECT_EQ(t._41, 0.0f);
  EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&t), 25.0f);
  // In place, each pair has to be swapped through a temporary, or one half of the matrix would
  // overwrite the other.
  D3DXMatrixTranspose(&t, &t);
  EXPECT_EQ(t, a);

  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &a, &b);
  D3DXMATRIX c = a;
  // The compound form multiplies on the right, so c becomes a * b; the inequality a few lines down
  // shows that order matters for this pair.
  c *= b;
  EXPECT_EQ(c, product);
  EXPECT_EQ(a * b, product);
  EXPECT_NE(b * a, product);
  // Exact comparisons work here because the elements are small whole numbers, which float adds and
  // subtracts without rounding.
  EXPECT_EQ((a + b) - b, a);
  EXPECT_EQ(a * 2.0f, a + a);
  EXPECT_EQ(2.0f * a, a + a);
  EXPECT_EQ((a * 4.0f) / 4.0f, a);
  // For the element -2 the right side is -0 and the left side is +0, so equality has to compare
  // float values, not bytes.
  EXPECT_EQ(-a + a, a * 0.0f);

  EXPECT_EQ(alignof(D3DXMATRIXA16), 16u);
  // Covers heap storage too: a shared object must get the 16-byte alignment from its allocation,
  // not from where a local happens to sit.
  const auto shared = std::make_shared<D3DXMATRIXA16>(a);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(shared.get()) % 16, 0u);
  D3DXMATRIXA16 aligned;
  aligned = a * b;
  EXPECT_EQ(aligned, product);
}

// Every element of a product is summed from the first term to the last, as Direct3D does: rows
// mixing large and small values round to other floats when their terms are grouped otherwise.
// The product may be written over either factor or both.
TEST(GfxD3dxMath, AProductSumsEachElementInOrderWhereverItIsWritten) {
  // Row 0 against b's first column of ones sums 1e8 + 1 - 1e8 + 1. The first 1 is lost, because
  // floats near 1e8 are 8 apart, then the large terms cancel and the last 1 remains.
  const D3DXMATRIX a(1e8f, 1, -1e8f, 1, 3, 1e-8f, -3, 1e-8f, 0.1f, 0.2f, 0.3f, -0.6f, 16777216, 1, 1, -16777216);
  const D3DXMATRIX b(1, 2, 0.5f, -1, 1, 1e8f, 3, 1, 1, -1e8f, 7, 0.25f, 1, 1, 1, 1e-3f);
  // The reference adds one term per statement so that the order is fixed. It writes to a separate
  // matrix, so its factors stay intact throughout.
  const auto inOrder = [](const D3DXMATRIX& x, const D3DXMATRIX& y) {
    D3DXMATRIX product;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        float sum = x(r, 0) * y(0, c);
        sum = sum + x(r, 1) * y(1, c);
        sum = sum + x(r, 2) * y(2, c);
        product(r, c) = sum + x(r, 3) * y(3, c);
      }
    }
    return product;
  };
  // Compares bytes, so a difference in the last bit or between 0 and -0 fails where a tolerance
  // would hide it.
  const auto sameBits = [](const D3DXMATRIX& x, const D3DXMATRIX& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // Summed in another order, the first element would be 0 or 2 rather than 1.
  ASSERT_EQ(inOrder(a, b)(0, 0), 1.0f);

  // Each entry multiplies into its own local copy, so no case can disturb a or b for the next. The
  // case that writes over both factors multiplies a by itself, so its reference is a times a.
  const struct {
    const char* written;
    std::function<D3DXMATRIX()> product;
    D3DXMATRIX expected;
  } cases[] = {
      {"apart", [&] { D3DXMATRIX out; return *D3DXMatrixMultiply(&out, &a, &b); }, inOrder(a, b)},
      {"over the first", [&] { D3DXMATRIX out = a; return *D3DXMatrixMultiply(&out, &out, &b); }, inOrder(a, b)},
      {"over the second", [&] { D3DXMATRIX out = b; return *D3DXMatrixMultiply(&out, &a, &out); }, inOrder(a, b)},
      {"over both", [&] { D3DXMATRIX out = a; return *D3DXMatrixMultiply(&out, &out, &out); }, inOrder(a, a)},
      {"by the operator", [&] { return a * b; }, inOrder(a, b)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_TRUE(sameBits(c.product(), c.expected));
  }
}

TEST(GfxD3dxMath, OrthographicAndPerspectiveMapTheirVolumesToTheUnitCube) {
  D3DXMATRIX m;
  // The volume is 4 wide and 2 high about the axis, so its corners are at x = 2 and y = 1. Depth 1
  // to 3 maps to 0 to 1, not to -1 to 1.
  D3DXMatrixOrthoLH(&m, 4.0f, 2.0f, 1.0f, 3.0f);
  ExpectNear(Project(m, 2.0f, 1.0f, 1.0f), 1.0f, 1.0f, 0.0f);
  ExpectNear(Project(m, -2.0f, -1.0f, 3.0f), -1.0f, -1.0f, 1.0f);

  // Screen-style: y grows downwards.
  D3DXMatrixOrthoOffCenterLH(&m, 0.0f, 800.0f, 600.0f, 0.0f, 0.0f, 1.0f);
  ExpectNear(Project(m, 0.0f, 0.0f, 0.0f), -1.0f, 1.0f, 0.0f);
  ExpectNear(Project(m, 800.0f, 600.0f, 1.0f), 1.0f, -1.0f, 1.0f);
  ExpectNear(Project(m, 400.0f, 300.0f, 0.5f), 0.0f, 0.0f, 0.5f);

  // Width and height are measured on the near plane. At the far plane, 11 times as far away, the
  // half extents grow from 1 and 0.5 to 11 and 5.5.
  D3DXMatrixPerspectiveLH(&m, 2.0f, 1.0f, 1.0f, 11.0f);
  ExpectNear(Project(m, 1.0f, 0.5f, 1.0f), 1.0f, 1.0f, 0.0f);
  ExpectNear(Project(m, 11.0f, -5.5f, 11.0f), 1.0f, -1.0f, 1.0f);
}

TEST(GfxD3dxMath, VectorArithmeticAndInPlaceOutputs) {
  const D3DXVECTOR3 a(1.0f, 5.0f, -2.0f);
  const D3DXVECTOR3 b(3.0f, -1.0f, 2.0f);
  D3DXVECTOR3 out;
  EXPECT_EQ(*D3DXVec3Add(&out, &a, &b), D3DXVECTOR3(4.0f, 4.0f, 0.0f));
  EXPECT_EQ(*D3DXVec3Subtract(&out, &a, &b), D3DXVECTOR3(-2.0f, 6.0f, -4.0f));
  EXPECT_EQ(*D3DXVec3Scale(&out, &a, 2.0f), D3DXVECTOR3(2.0f, 10.0f, -4.0f));
  // A quarter of the way from a to b: x is 1 + 2 * 0.25 = 1.5 and y is 5 - 6 * 0.25 = 3.5. These
  // values have exact binary forms, so the vectors can be compared without a tolerance.
  EXPECT_EQ(*D3DXVec3Lerp(&out, &a, &b, 0.25f), D3DXVECTOR3(1.5f, 3.5f, -1.0f));
  EXPECT_EQ(*D3DXVec3Minimize(&out, &a, &b), D3DXVECTOR3(1.0f, -1.0f, -2.0f));
  EXPECT_EQ(*D3DXVec3Maximize(&out, &a, &b), D3DXVECTOR3(3.0f, 5.0f, 2.0f));
  EXPECT_EQ(D3DXVec3Dot(&a, &b), -6.0f);
  EXPECT_EQ(D3DXVec3LengthSq(&a), 30.0f);
  EXPECT_EQ((a + b) * 0.5f, D3DXVECTOR3(2.0f, 2.0f, 0.0f));
  EXPECT_EQ(-a / 2.0f, D3DXVECTOR3(-0.5f, -2.5f, 1.0f));

  // x cross y is z; in place on the first argument.
  D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 y(0.0f, 1.0f, 0.0f);
  // Each component of a cross product needs two components of both inputs, so an in-place call
  // must read everything before it stores x.
  D3DXVec3Cross(&x, &x, &y);
  EXPECT_EQ(x, D3DXVECTOR3(0.0f, 0.0f, 1.0f));

  D3DXVECTOR2 v2(3.0f, 4.0f);
  EXPECT_EQ(D3DXVec2Length(&v2), 5.0f);
  // The length must be fixed before x is overwritten; otherwise y would be divided by a length
  // taken from the new x.
  D3DXVec2Normalize(&v2, &v2);
  EXPECT_FLOAT_EQ(v2.x, 0.6f);
  EXPECT_FLOAT_EQ(v2.y, 0.8f);
  const D3DXVECTOR2 p2(1.0f, 7.0f), q2(2.0f, -3.0f);
  D3DXVECTOR2 out2;
  EXPECT_EQ(*D3DXVec2Lerp(&out2, &p2, &q2, 0.5f), D3DXVECTOR2(1.5f, 2.0f));
  EXPECT_EQ(*D3DXVec2Minimize(&out2, &p2, &q2), D3DXVECTOR2(1.0f, -3.0f));
  EXPECT_EQ(*D3DXVec2Maximize(&out2, &p2, &q2), D3DXVECTOR2(2.0f, 7.0f));
  EXPECT_EQ(D3DXVec2Dot(&p2, &q2), -19.0f);

  D3DXVECTOR4 v4(1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(D3DXVec4Length(&v4), 2.0f);
  D3DXVec4Normalize(&v4, &v4);
  EXPECT_EQ(v4, D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.5f));
  const D3DXVECTOR4 zero4(0.0f, 0.0f, 0.0f, 0.0f);
  // As with three components, a zero vector stays zero; v4 held 0.5 in each component before, so
  // the call has to write.
  EXPECT_EQ(*D3DXVec4Normalize(&v4, &zero4), zero4);
  const D3DXVECTOR4 p4(1.0f, -2.0f, 3.0f, -4.0f), q4(-1.0f, 2.0f, 5.0f, 0.0f);
  D3DXVECTOR4 out4;
  EXPECT_EQ(*D3DXVec4Lerp(&out4, &p4, &q4, 0.5f), D3DXVECTOR4(0.0f, 0.0f, 4.0f, -2.0f));
  EXPECT_EQ(*D3DXVec4Maximize(&out4, &p4, &q4), D3DXVECTOR4(1.0f, 2.0f, 5.0f, 0.0f));
  EXPECT_EQ(*D3DXVec4Minimize(&out4, &p4, &q4), D3DXVECTOR4(-1.0f, -2.0f, 3.0f, -4.0f));
  EXPECT_EQ(D3DXVec4Dot(&p4, &q4), 10.0f);
}

TEST(GfxD3dxMath, TransformsTreatPointsDirectionsAndStridesAsDirect3DDoes) {
  D3DXMATRIX scale, move, m;
  D3DXMatrixScaling(&scale, 2.0f, 2.0f, 2.0f);
  D3DXMatrixTranslation(&move, 1.0f, 2.0f, 3.0f);
  // Scale first, then move: the diagonal holds 2 and the fourth row (1, 2, 3), with the move not
  // scaled.
  D3DXMatrixMultiply(&m, &scale, &move);
  m._44 = 2.0f;  // a w to divide by
  const D3DXVECTOR3 v(1.0f, 1.0f, 1.0f);
  D3DXVECTOR4 full;
  D3DXVec3Transform(&full, &v, &m);
  // The full transform keeps w: 1 * 2 + 1 = 3 for x, and w = 2 from _44 with no divide. The
  // coordinate form divides by that 2, while the normal form ignores both the fourth row and w.
  EXPECT_EQ(full, D3DXVECTOR4(3.0f, 4.0f, 5.0f, 2.0f));
  D3DXVECTOR3 out;
  EXPECT_EQ(*D3DXVec3TransformCoord(&out, &v, &m), D3DXVECTOR3(1.5f, 2.0f, 2.5f));
  EXPECT_EQ(*D3DXVec3TransformNormal(&out, &v, &m), D3DXVECTOR3(2.0f, 2.0f, 2.0f));
  const D3DXVECTOR4 v4(1.0f, 1.0f, 1.0f, 0.5f);
  // The input w of 0.5 weights the fourth row: x is 2 + 0.5 * 1 = 2.5 and w is 0.5 * 2 = 1.
  EXPECT_EQ(*D3DXVec4Transform(&full, &v4, &m), D3DXVECTOR4(2.5f, 3.0f, 3.5f, 1.0f));

  const D3DXVECTOR2 v2(1.0f, 1.0f);
  D3DXVec2Transform(&full, &v2, &m);
  // A 2D point counts as z = 0 and w = 1, so the output z is the translation 3 alone.
  EXPECT_EQ(full, D3DXVECTOR4(3.0f, 4.0f, 3.0f, 2.0f));
  D3DXVECTOR2 out2;
  EXPECT_EQ(*D3DXVec2TransformCoord(&out2, &v2, &m), D3DXVECTOR2(1.5f, 2.0f));
  EXPECT_EQ(*D3DXVec2TransformNormal(&out2, &v2, &m), D3DXVECTOR2(2.0f, 2.0f));

  // Positions inside larger vertices: only the positions change, in place.
  struct Vertex {
    D3DXVECTOR3 position;
    uint32_t colour;
  };
  Vertex vertices[3] = {{{0, 0, 0}, 0x11111111}, {{1, 0, 0}, 0x22222222}, {{0, 0, 1}, 0x33333333}};
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, kQuarterTurn);
  // Input and output are the same array with the same stride, so each vertex has to be read in
  // full before it is written back.
  D3DXVec3TransformCoordArray(&vertices[0].position, sizeof(Vertex), &vertices[0].position,
                              sizeof(Vertex), &turn, 3);
  ExpectNear(vertices[1].position, 0.0f, 0.0f, -1.0f);
  ExpectNear(vertices[2].position, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(vertices[0].colour, 0x11111111u);
  EXPECT_EQ(vertices[2].colour, 0x33333333u);
  D3DXVec3TransformNormalArray(&vertices[0].position, sizeof(Vertex), &vertices[0].position,
                               sizeof(Vertex), &move, 3);
  ExpectNear(vertices[2].position, 1.0f, 0.0f, 0.0f);  // directions ignore translation
  D3DXVECTOR4 fulls[3];
  D3DXVec3TransformArray(fulls, sizeof(D3DXVECTOR4), &vertices[0].position, sizeof(Vertex), &m, 3);
  // The third vertex is now (1, 0, 0), doubled and moved to (3, 2, 3). The w of 2 is kept, as in
  // the single-vector form.
  EXPECT_EQ(fulls[2], D3DXVECTOR4(3.0f, 2.0f, 3.0f, 2.0f));

  // The quad corners of a rotated 2D draw.
  D3DXVECTOR2 corners[4] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
  D3DXMATRIX z;
  D3DXMatrixRotationZ(&z, kQuarterTurn);
  D3DXVec2TransformCoordArray(corners, sizeof(D3DXVECTOR2), corners, sizeof(D3DXVECTOR2), &z, 4);
  // The corner (2, 0) turns to (0, 2) and (2, 2) to (-2, 2); the tolerance covers the cosine of a
  // float quarter turn, which is not exactly 0.
  EXPECT_NEAR(corners[1].x, 0.0f, 1e-6f);
  EXPECT_NEAR(corners[1].y, 2.0f, 1e-6f);
  EXPECT_NEAR(corners[3].x, -2.0f, 1e-6f);
  EXPECT_NEAR(corners[3].y, 2.0f, 1e-6f);
  D3DXVECTOR4 fulls2[2];
  D3DXVec2TransformArray(fulls2, sizeof(D3DXVECTOR4), &v2, 0, &m, 2);  // stride 0 repeats
  EXPECT_EQ(fulls2[1], D3DXVECTOR4(3.0f, 4.0f, 3.0f, 2.0f));
}

// Shares one camera setup between the projection tests: an eye 5 units back on z, a world matrix
// that moves 1 along x, and a viewport that does not start at (0, 0), so leaving out its offset
// shows up in the results.
class GfxD3dxProjection : public ::testing::Test {
 protected:
  GfxD3dxProjection() {
    const D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view_, &eye, &at, &up);
    // The aspect ratio matches the viewport's 640 by 480, so a unit covers as many pixels across
    // as down.
    D3DXMatrixPerspectiveFovLH(&projection_, kQuarterTurn, 640.0f / 480.0f, 1.0f, 100.0f);
    D3DXMatrixTranslation(&world_, 1.0f, 0.0f, 0.0f);
  }
  D3DVIEWPORT9 viewport_{10, 20, 640, 480, 0.0f, 1.0f};
  D3DXMATRIX projection_, view_, world_;
};

TEST_F(GfxD3dxProjection, ProjectsTheLookAtPointToTheViewportCentre) {
  const D3DXVECTOR3 origin(-1.0f, 0.0f, 0.0f);  // world moves it to the origin
  D3DXVECTOR3 screen;
  D3DXVec3Project(&screen, &origin, &viewport_, &projection_, &view_, &world_);
  // The centre is the viewport's corner plus half its size: 10 + 320 = 330 and 20 + 240 = 260.
  EXPECT_NEAR(screen.x, 330.0f, 1e-3f);
  EXPECT_NEAR(screen.y, 260.0f, 1e-3f);
  // Depth at distance 5 with near 1 and far 100: (100 / 99) (1 - 1 / 5).
  EXPECT_NEAR(screen.z, 100.0f / 99.0f * 0.8f, 1e-6f);

  // A point up and to the right lands right of and above the centre (screen y grows down).
  const D3DXVECTOR3 upRight(0.0f, 1.0f, 0.0f);
  D3DXVec3Project(&screen, &upRight, &viewport_, &projection_, &view_, &world_);
  EXPECT_GT(screen.x, 330.0f);
  EXPECT_LT(screen.y, 260.0f);

  // One combined matrix as the world matrix is the same as the three given apart.
  const D3DXMATRIX combined = world_ * view_ * projection_;
  D3DXVECTOR3 alone;
  // A null projection or view stands for the identity, so the combined matrix passed as the world
  // matrix does all the work.
  D3DXVec3Project(&alone, &upRight, &viewport_, nullptr, nullptr, &combined);
  // The tolerance is wider than the default because screen coordinates run to hundreds, where
  // float steps are coarser.
  ExpectNear(alone, screen.x, screen.y, screen.z, 1e-4f);
}

TEST_F(GfxD3dxProjection, UnprojectUndoesProjectAndRefusesASingularTransform) {
  const D3DXVECTOR3 points[3] = {{0.5f, -0.25f, 2.0f}, {-3.0f, 2.0f, 10.0f}, {0.0f, 0.0f, 0.0f}};
  D3DXVECTOR3 screen[3];
  D3DXVec3ProjectArray(screen, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &viewport_,
                       &projection_, &view_, &world_, 3);
  D3DXVECTOR3 back[3];
  // Success is reported by returning the output pointer, and a singular transform by returning
  // null, so both tests of the result go through the return value.
  ASSERT_EQ(D3DXVec3UnprojectArray(back, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3),
                                   &viewport_, &projection_, &view_, &world_, 3),
            back);
  for (int i = 0; i < 3; ++i) ExpectNear(back[i], points[i].x, points[i].y, points[i].z, 1e-4f);

  D3DXVECTOR3 one = screen[1];
  // Input and output are the same vector, so the screen position has to be read before the result
  // is stored.
  ASSERT_EQ(D3DXVec3Unproject(&one, &one, &viewport_, &projection_, &view_, &world_), &one);
  ExpectNear(one, points[1].x, points[1].y, points[1].z, 1e-4f);

  D3DXMATRIX flat;
  // A zero y scale flattens the world onto a plane. Many points then share one screen position, so
  // there is no inverse to apply.
  D3DXMatrixScaling(&flat, 1.0f, 0.0f, 1.0f);
  one = D3DXVECTOR3(7.0f, 7.0f, 7.0f);
  EXPECT_EQ(D3DXVec3Unproject(&one, &screen[0], &viewport_, &projection_, &view_, &flat), nullptr);
  // A refused call must leave the output as it was.
  EXPECT_EQ(one, D3DXVECTOR3(7.0f, 7.0f, 7.0f));
  EXPECT_EQ(D3DXVec3UnprojectArray(back, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3),
                                   &viewport_, &projection_, &view_, &flat, 3),
            nullptr);
}

TEST(GfxD3dxMath, PlanesFromPointsAndNormalsAndTheirLineIntersections) {
  const D3DXVECTOR3 point(5.0f, 2.0f, -1.0f), up(0.0f, 1.0f, 0.0f);
  D3DXPLANE plane;
  // The fourth plane value is minus the normal dotted with the point: -(1 * 2) = -2. A point on
  // the plane then gives 0.
  EXPECT_EQ(*D3DXPlaneFromPointNormal(&plane, &point, &up), D3DXPLANE(0.0f, 1.0f, 0.0f, -2.0f));

  // The normal is (v2 - v1) x (v3 - v1), made unit length.
  const D3DXVECTOR3 v1(0.0f, 2.0f, 0.0f), v2(0.0f, 2.0f, 3.0f), v3(3.0f, 2.0f, 0.0f);
  // (0, 0, 3) x (3, 0, 0) is (0, 9, 0), which normalises to straight up. Swapping the last two
  // points reverses the cross product, so normal and distance both change sign.
  EXPECT_EQ(*D3DXPlaneFromPoints(&plane, &v1, &v2, &v3), D3DXPLANE(0.0f, 1.0f, 0.0f, -2.0f));
  EXPECT_EQ(*D3DXPlaneFromPoints(&plane, &v1, &v3, &v2), D3DXPLANE(0.0f, -1.0f, 0.0f, 2.0f));

  const D3DXPLANE scaled(0.0f, 3.0f, 4.0f, 10.0f);
  // The divisor is the length of the normal alone, 5, and it applies to all four values, so the
  // distance goes from 10 to 2.
  EXPECT_EQ(*D3DXPlaneNormalize(&plane, &scaled), D3DXPLANE(0.0f, 0.6f, 0.8f, 2.0f));
  const D3DXVECTOR3 q(1.0f, 1.0f, 1.0f);
  // The three dot products differ in how they use the distance 2. A point adds it whole, 1.4 + 2 =
  // 3.4; a direction leaves it out, 1.4; a 4D vector scales it by w, 1.4 + 0.5 * 2 = 2.4.
  EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&plane, &q), 3.4f);
  EXPECT_FLOAT_EQ(D3DXPlaneDotNormal(&plane, &q), 1.4f);
  const D3DXVECTOR4 q4(1.0f, 1.0f, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(D3DXPlaneDot(&plane, &q4), 2.4f);

  // The whole line counts, not just the segment between the two points; in place on v1.
  D3DXPlaneFromPointNormal(&plane, &point, &up);
  D3DXVECTOR3 start(1.0f, 0.0f, 1.0f);
  const D3DXVECTOR3 end(1.0f, 1.0f, 2.0f);
  ASSERT_EQ(D3DXPlaneIntersectLine(&start, &plane, &start, &end), &start);
  // The plane is y = 2 and the two points have y = 0 and y = 1, so the crossing lies at twice the
  // segment: (1, 0, 1) + 2 * (0, 1, 1) = (1, 2, 3).
  ExpectNear(start, 1.0f, 2.0f, 3.0f);

  // Both points have y = 0, so the line runs parallel to the plane and never meets it. The result
  // is null and the output is not touched.
  const D3DXVECTOR3 level1(0.0f, 0.0f, 0.0f), level2(1.0f, 0.0f, 1.0f);
  D3DXVECTOR3 untouched(9.0f, 9.0f, 9.0f);
  EXPECT_EQ(D3DXPlaneIntersectLine(&untouched, &plane, &level1, &level2), nullptr);
  EXPECT_EQ(untouched, D3DXVECTOR3(9.0f, 9.0f, 9.0f));
}

TEST(GfxD3dxMath, BoundingVolumesOfStridedPointsAndEmptyInput) {
  // The extra value of 99 lies between positions. If the stride were ignored it would be read as a
  // coordinate and throw the results far off.
  struct Vertex {
    D3DXVECTOR3 position;
    float u;
  };
  const Vertex vertices[4] = {{{0, 0, 0}, 99}, {{2, 0, 0}, 99}, {{0, 4, 0}, 99}, {{2, 4, -6}, 99}};
  D3DXVECTOR3 center;
  float radius = 0.0f;
  ASSERT_EQ(D3DXComputeBoundingSphere(&vertices[0].position, 3, sizeof(Vertex), &center, &radius),
            D3D_OK);
  // The centre is the mean of the three points, not the middle of their box, which would be (1, 2,
  // 0).
  ExpectNear(center, 2.0f / 3.0f, 4.0f / 3.0f, 0.0f);
  // The radius reaches the point farthest from that mean, (0, 4, 0), which is 2/3 away in x and
  // 8/3 in y.
  EXPECT_NEAR(radius, std::sqrt(4.0f / 9.0f + 64.0f / 9.0f), 1e-5f);

  D3DXVECTOR3 low, high;
  // Takes in the fourth vertex as well, the only one with a nonzero z, so the count must be
  // honoured for the low z of -6.
  ASSERT_EQ(D3DXComputeBoundingBox(&vertices[0].position, 4, sizeof(Vertex), &low, &high), D3D_OK);
  EXPECT_EQ(low, D3DXVECTOR3(0.0f, 0.0f, -6.0f));
  EXPECT_EQ(high, D3DXVECTOR3(2.0f, 4.0f, 0.0f));

  center = D3DXVECTOR3(7.0f, 7.0f, 7.0f);
  // No points means no volume: the call fails and the centre keeps its sevens.
  EXPECT_EQ(D3DXComputeBoundingSphere(&vertices[0].position, 0, sizeof(Vertex), &center, &radius),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(center, D3DXVECTOR3(7.0f, 7.0f, 7.0f));
  EXPECT_EQ(D3DXComputeBoundingBox(&vertices[0].position, 0, sizeof(Vertex), &low, &high),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 3, sizeof(Vertex), &center, &radius),
            D3DERR_INVALIDCALL);
}

TEST(GfxD3dxMath, RayProbesHitOnlyWhatLiesAhead) {
  const D3DXVECTOR3 low(-1.0f, -1.0f, -1.0f), high(1.0f, 1.0f, 1.0f), centre(0.0f, 0.0f, 0.0f);
  // One table serves both probes, so each ray must have the same answer for the box from -1 to 1
  // and for the unit sphere inside it.
  struct Ray {
    const char* name;
    D3DXVECTOR3 from;
    D3DXVECTOR3 direction;
    bool hits;
  };
  const Ray rays[] = {
      {"straight at it", {0, 0, -5}, {0, 0, 1}, true},
      {"away from it", {0, 0, -5}, {0, 0, -1}, false},
      {"from inside", {0.5f, 0, 0}, {0, 1, 0}, true},
      {"passing beside", {0, 3, -5}, {0, 0, 1}, false},
      {"slanting in", {-5, -5, 0}, {1, 1, 0}, true},
      {"parallel outside", {2, 0, -5}, {0, 0, 1}, false},
  };
  for (const Ray& ray : rays) {
    SCOPED_TRACE(ray.name);
    // The direction is a half line, not a full one. The ray pointing away lies on a line through
    // the box but must miss, while one starting inside counts as a hit. The slanting ray shows
    // that the direction need not be unit length.
    EXPECT_EQ(D3DXBoxBoundProbe(&low, &high, &ray.from, &ray.direction), ray.hits);
    EXPECT_EQ(D3DXSphereBoundProbe(&centre, 1.0f, &ray.from, &ray.direction), ray.hits);
  }
  // A corner of the box lies outside the sphere.
  const D3DXVECTOR3 cornerFrom(0.9f, 0.9f, -5.0f), forward(0.0f, 0.0f, 1.0f);
  // At (0.9, 0.9) the ray is inside the box's side of 1, but it passes the axis at sqrt(1.62),
  // about 1.27, outside the sphere.
  EXPECT_TRUE(D3DXBoxBoundProbe(&low, &high, &cornerFrom, &forward));
  EXPECT_FALSE(D3DXSphereBoundProbe(&centre, 1.0f, &cornerFrom, &forward));
}

TEST(GfxD3dxMath, IntersectTriGivesBarycentricsAndDistance) {
  const D3DXVECTOR3 p0(0.0f, 0.0f, 0.0f), p1(4.0f, 0.0f, 0.0f), p2(0.0f, 4.0f, 0.0f);
  const D3DXVECTOR3 from(1.0f, 2.0f, -3.0f), forward(0.0f, 0.0f, 2.0f);
  float u = 0.0f, v = 0.0f, distance = 0.0f;
  // The ray meets the plane at (1, 2, 0). That is p0 + u (p1 - p0) + v (p2 - p0) with 4u = 1 and
  // 4v = 2.
  ASSERT_TRUE(D3DXIntersectTri(&p0, &p1, &p2, &from, &forward, &u, &v, &distance));
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // The triangle is 3 units ahead and the direction is 2 long, so the distance is 3 / 2.
  EXPECT_FLOAT_EQ(distance, 1.5f);  // in lengths of the direction
  // From the other side too.
  const D3DXVECTOR3 behind(1.0f, 2.0f, 3.0f), backward(0.0f, 0.0f, -1.0f);
  // The three outputs are optional: null asks for the yes or no answer alone. A hit on the back
  // face counts too.
  EXPECT_TRUE(D3DXIntersectTri(&p0, &p1, &p2, &behind, &backward, nullptr, nullptr, nullptr));
  const D3DXVECTOR3 outside(3.0f, 3.0f, -3.0f), sideways(1.0f, 0.0f, 0.0f);
  // Three ways to miss: at (3, 3) u + v is 1.5, beyond the slanted edge; backward, the triangle
  // lies behind the start; sideways, the ray is parallel to the plane.
  EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &outside, &forward, &u, &v, &distance));
  EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &from, &backward, &u, &v, &distance));
  EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &from, &sideways, &u, &v, &distance));
}

TEST(GfxD3dxColor, ArgbConversionRoundsClampsAndRoundTripsEveryByte) {
  // The packed order is alpha, red, green, blue from the top byte down: 0x80, 0xFF, 0x40 and 0x00,
  // each divided by 255.
  const D3DXCOLOR c(0x80FF4000u);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
  EXPECT_EQ(c.b, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
  for (uint32_t byte = 0; byte < 256; ++byte) {
    // Each of the four expressions runs through all 256 byte values as the loop does, since
    // subtracting from 255 and XOR with a constant are both one to one. Different values per
    // channel also expose swapped channels.
    const D3DCOLOR argb = D3DCOLOR_ARGB(byte, 255 - byte, byte, byte ^ 0x5A);
    ASSERT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(argb)), argb) << byte;
  }
  struct Case {
    float channel;
    uint32_t byte;
  };
  // Values are clamped to 0 and 1, then rounded: 0.5 * 255 = 127.5 gives 128 and 0.1 * 255 = 25.5
  // gives 26. Cutting off the fraction would give 127 and 25, and 254 for 0.999.
  const Case cases[] = {{1.5f, 255}, {1.0f, 255}, {0.999f, 255}, {0.5f, 128},
                        {0.1f, 26},  {0.0f, 0},   {-0.2f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.channel);
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(k.channel, 0.0f, 0.0f, 1.0f)),
              0xFF000000u | (k.byte << 16));
    // Alpha is checked on its own because it must be clamped and rounded in the same way as the
    // colour channels.
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(0.0f, 0.0f, 0.0f, k.channel)), k.byte << 24);
  }
}

TEST(GfxD3dxColor, ArithmeticCoversAlphaAndIsNotClamped) {
  const D3DXCOLOR a(0.2f, 0.4f, 0.6f, 0.8f);
  const D3DXCOLOR b(1.0f, 0.5f, 0.0f, 0.5f);
  D3DXCOLOR out;
  // Sums above 1 are kept, alpha included; clamping belongs to the conversion to a packed colour.
  EXPECT_EQ(*D3DXColorAdd(&out, &a, &b), D3DXCOLOR(1.2f, 0.9f, 0.6f, 1.3f));
  // The expected differences are written as subtractions because 0.4f - 0.5f is not the same float
  // as -0.1f, and the comparison is exact.
  EXPECT_EQ(*D3DXColorSubtract(&out, &a, &b), D3DXCOLOR(0.2f - 1.0f, 0.4f - 0.5f, 0.6f, 0.3f));
  EXPECT_EQ(*D3DXColorScale(&out, &a, 2.0f), D3DXCOLOR(0.4f, 0.8f, 1.2f, 1.6f));
  EXPECT_EQ(*D3DXColorModulate(&out, &a, &b), D3DXCOLOR(0.2f, 0.2f, 0.0f, 0.4f));
  // Each channel moves a quarter of the way from a to b, alpha too: red goes from 0.2 to 0.4 and
  // alpha from 0.8 to 0.725.
  D3DXColorLerp(&out, &a, &b, 0.25f);
  EXPECT_FLOAT_EQ(out.r, 0.4f);
  EXPECT_FLOAT_EQ(out.g, 0.425f);
  EXPECT_FLOAT_EQ(out.b, 0.45f);
  EXPECT_FLOAT_EQ(out.a, 0.725f);
  EXPECT_EQ(a + b, D3DXCOLOR(1.2f, 0.9f, 0.6f, 1.3f));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_EQ((a * 2.0f) / 2.0f, a);
  D3DXCOLOR in_place = a;
  // Output and both inputs are the same colour, so each channel is squared: 0.6 * 0.6 = 0.36.
  D3DXColorModulate(&in_place, &in_place, &in_place);
  EXPECT_FLOAT_EQ(in_place.b, 0.36f);
  const D3DCOLORVALUE& value = a;  // the same layout as the device's colour value
  EXPECT_EQ(value.g, 0.4f);
}

TEST(GfxD3dxMath, AngleConversionsKeepTheArgumentType) {
  EXPECT_EQ(D3DXToRadian(180.0f), D3DX_PI);
  EXPECT_FLOAT_EQ(D3DXToDegree(D3DX_PI), 180.0f);
  // The helpers must not narrow a double argument to float, nor widen a float one. This is settled
  // at compile time, so a wrong type stops the build instead of failing a run.
  static_assert(std::is_same_v<decltype(D3DXToRadian(1.0)), double>);
  static_assert(std::is_same_v<decltype(D3DXToDegree(1.0f)), float>);
}

}  // namespace
