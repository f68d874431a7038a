// The shared geometry helpers: rotations between directions, perpendicular units, the X-Z
// triangle test, closest points of lines and planar angles, with their degenerate inputs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "model/geometry_helpers.h"

namespace {

constexpr double kPi = std::numbers::pi;

D3DXVECTOR3 Unit(float x, float y, float z) {
  const D3DXVECTOR3 v(x, y, z);
  D3DXVECTOR3 n;
  return *D3DXVec3Normalize(&n, &v);
}

D3DXVECTOR3 TurnedBy(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  return *D3DXVec3TransformNormal(&out, &v, &m);
}

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(actual(row, column), expected(row, column), tolerance)
          << "row " << row << " column " << column;
    }
  }
}

struct Pair {
  D3DXVECTOR3 direction;
  D3DXVECTOR3 up;
};

TEST(AlignRotationTest, EqualPairsGiveExactlyTheIdentity) {
  const Pair pairs[] = {
      {{0, 0, 1}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}},  // (0, 1, 0) x direction is zero: the second fallback axis
      {{0, -1, 0}, {0, 0, -1}},
      {Unit(1, 2, 3), Unit(-2, 1, 0)},
  };
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (const Pair& p : pairs) {
    D3DXMATRIX m;
    EXPECT_EQ(AlignRotation(&m, &p.direction, &p.up, &p.direction, &p.up), &m);
    EXPECT_EQ(m, identity) << p.direction.x << " " << p.direction.y << " " << p.direction.z;
  }
}

TEST(AlignRotationTest, OppositeDirectionsTurnHalfwayAboutUpCrossDirection) {
  struct Case {
    D3DXVECTOR3 from, to;
    D3DXMATRIX expected;
  };
  const Case cases[] = {
      // (0, 1, 0) x (1, 0, 0) = (0, 0, -1): half a turn about Z.
      {{1, 0, 0}, {-1, 0, 0}, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      // (0, 1, 0) x (0, 0, 1) = (1, 0, 0): half a turn about X.
      {{0, 0, 1}, {0, 0, -1}, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
      // Along Y the first axis is zero and (0, 0, 1) x (0, 1, 0) = (-1, 0, 0) takes over.
      {{0, 1, 0}, {0, -1, 0}, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX turn;
    RotationFromTo(&turn, &c.from, &c.to);
    ExpectMatrixNear(turn, c.expected, 1e-6f);
    // The up vectors follow the half turn, so the second rotation adds nothing.
    const D3DXVECTOR3 fromUp = std::fabs(c.from.y) == 1.0f ? D3DXVECTOR3(0, 0, 1)
                                                           : D3DXVECTOR3(0, 1, 0);
    const D3DXVECTOR3 toUp = TurnedBy(fromUp, c.expected);
    D3DXMATRIX aligned;
    AlignRotation(&aligned, &c.from, &fromUp, &c.to, &toUp);
    ExpectMatrixNear(aligned, c.expected, 1e-6f);
  }
}

TEST(AlignRotationTest, TurnsBothVectorsOfThePairIntoTheTargetPair) {
  struct Case {
    Pair from, to;
  };
  const Case cases[] = {
      {{{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}},     // a quarter turn about Y
      {{{1, 0, 0}, {0, 1, 0}}, {Unit(-1, 0, 1), {0, 1, 0}}},  // past a right angle
      {{{0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, Unit(0.1f, -1, 0)}},  // only the up vector turns
      {{{0, 0, 1}, {0, 1, 0}}, {Unit(1, 1, 1), Unit(-1, 2, -1)}},
      {{Unit(3, -1, 2), Unit(1, 3, 0)}, {Unit(-1, -1, 0), Unit(0, 0, 1)}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX m;
    AlignRotation(&m, &c.from.direction, &c.from.up, &c.to.direction, &c.to.up);
    ExpectNear(TurnedBy(c.from.direction, m), c.to.direction, 2e-6f);
    ExpectNear(TurnedBy(c.from.up, m), c.to.up, 2e-6f);
  }
}

TEST(AlignRotationTest, CrossProductRoundedPastOneStillGivesAQuarterTurn) {
  const D3DXVECTOR3 from = Unit(0.001f, 11 * 0.37f, 0.0f);
  const D3DXVECTOR3 to(-from.y, from.x, 0.0f);
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &from, &to);
  ASSERT_GT(D3DXVec3Length(&axis), 1.0f);  // asin of it alone would be not-a-number
  D3DXMATRIX m;
  RotationFromTo(&m, &from, &to);
  ExpectNear(TurnedBy(from, m), to, 1e-6f);
}

TEST(PerpendicularUnitTest, KeepsThePartAcrossTheNormalOrFallsBackToYThenZ) {
  struct Case {
    D3DXVECTOR3 v, n, expected;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}},
      {{3, 7, 4}, {0, 1, 0}, {0.6f, 0, 0.8f}},
      {{1, 0, 0}, {h, h, 0}, {h, -h, 0}},
      {{0, 0, 5}, {0, 0, 1}, {0, 1, 0}},    // v along n: (0, 1, 0) has no part along n
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},    // zero v
      {{0, 2, 0}, {0, 1, 0}, {0, 0, 1}},    // v and n along Y: (0, 0, 1)
      {{0, -3, 0}, {0, -1, 0}, {0, 0, 1}},
      {{0, 1e-7f, 0}, {1, 0, 0}, {0, 1, 0}},  // a part shorter than 1e-6 counts as none
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 out;
    EXPECT_EQ(PerpendicularUnit(&out, &c.v, &c.n), &out);
    ExpectNear(out, c.expected, 1e-6f);
    EXPECT_NEAR(D3DXVec3Length(&out), 1.0f, 1e-6f);
    EXPECT_NEAR(D3DXVec3Dot(&out, &c.n), 0.0f, 1e-6f);
  }
}

TEST(PointInTriangleXZTest, EdgesAndCornersAreInsideAndHeightIsIgnored) {
  const D3DXVECTOR3 a(0, 0, 0), b(4, 0, 0), c(0, 0, 4);
  struct Case {
    D3DXVECTOR3 p;
    bool inside;
  };
  const Case cases[] = {
      {{1, 0, 1}, true},
      {{0, 0, 0}, true},  {{4, 0, 0}, true},    {{0, 0, 4}, true},  // corners
      {{2, 0, 0}, true},  {{0, 0, 2}, true},    {{2, 0, 2}, true},  // edges, u + v = 1 on the last
      {{1, 1e6f, 1}, true},  {{1, -50, 1}, true},                   // far above and below
      {{2.0f, 0, 2.0001f}, false},  {{3, 0, 3}, false},
      {{-0.001f, 0, 1}, false},  {{1, 0, -0.001f}, false},  {{5, 0, 0}, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(PointInTriangleXZ(&k.p, &a, &b, &c), k.inside) << k.p.x << " " << k.p.z;
    // The same triangle wound the other way round.
    EXPECT_EQ(PointInTriangleXZ(&k.p, &a, &c, &b), k.inside) << k.p.x << " " << k.p.z;
  }
}

TEST(PointInTriangleXZTest, TrianglesWithoutAreaContainNothing) {
  const D3DXVECTOR3 a(0, 0, 0), b(2, 0, 2), c(4, 0, 4), p(1, 0, 1);
  EXPECT_FALSE(PointInTriangleXZ(&p, &a, &b, &c));
  EXPECT_FALSE(PointInTriangleXZ(&a, &a, &b, &c));
  EXPECT_FALSE(PointInTriangleXZ(&a, &a, &a, &a));
  // Standing on edge in X-Z: the corners differ only in height.
  const D3DXVECTOR3 high(0, 5, 0);
  EXPECT_FALSE(PointInTriangleXZ(&p, &a, &high, &c));
}

TEST(ClosestPointsOfLinesTest, CrossingAndSkewLinesGiveExactParameters) {
  struct Case {
    D3DXVECTOR3 p0, p1, q0, q1;
    float s, t;
    D3DXVECTOR3 on1, on2;
  };
  const Case cases[] = {
      // Skew: X axis and a line along Z one unit above x = 0.5.
      {{-1, 0, 0}, {1, 0, 0}, {0.5f, 1, -2}, {0.5f, 1, 2}, 0.75f, 0.5f, {0.5f, 0, 0}, {0.5f, 1, 0}},
      // Crossing diagonals flattened to y = 0.
      {{0, 0, 0}, {2, 0, 2}, {2, 0, 0}, {0, 0, 2}, 0.5f, 0.5f, {1, 0, 1}, {1, 0, 1}},
      // The lines are infinite: s lies well past the end of the first segment.
      {{0, 0, 0}, {1, 0, 0}, {3, 0, -1}, {3, 0, 1}, 3.0f, 0.5f, {3, 0, 0}, {3, 0, 0}},
      // A parameter below 0.
      {{0, 0, 0}, {0, 0, 2}, {-1, 0, -3}, {1, 0, -3}, -1.5f, 0.5f, {0, 0, -3}, {0, 0, -3}},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 on1, on2;
    float s = 0, t = 0;
    EXPECT_TRUE(ClosestPointsOfLines(&on1, &on2, &s, &t, &c.p0, &c.p1, &c.q0, &c.q1));
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(on1, c.on1);
    EXPECT_EQ(on2, c.on2);
  }
}

TEST(ClosestPointsOfLinesTest, ParallelLinesReturnFalseAndStillWriteBothPoints) {
  const D3DXVECTOR3 p0(0, 0, 0), p1(2, 0, 0), q0(1, 0, 1), q1(5, 0, 1);
  D3DXVECTOR3 on1(9, 9, 9), on2(9, 9, 9);
  float s = 9, t = 9;
  EXPECT_FALSE(ClosestPointsOfLines(&on1, &on2, &s, &t, &p0, &p1, &q0, &q1));
  // s = D1 . (p0 - q0) / D1 . D1 and t = D2 . (p0 - q0) / D2 . D2.
  EXPECT_EQ(s, -0.5f);
  EXPECT_EQ(t, -0.25f);
  EXPECT_EQ(on1, D3DXVECTOR3(-1, 0, 0));
  EXPECT_EQ(on2, D3DXVECTOR3(0, 0, 1));
}

TEST(ClosestPointsOfLinesTest, ADeterminantNotAboveTheSmallestNormalFloatMeansParallel) {
  const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), q0(0, 0, 0);
  D3DXVECTOR3 on1, on2;
  float s, t;
  // Perpendicular lines whose second direction squared is exactly FLT_MIN...
  const D3DXVECTOR3 atLimit(0, 0, std::ldexp(1.0f, -63));
  EXPECT_FALSE(ClosestPointsOfLines(&on1, &on2, &s, &t, &p0, &p1, &q0, &atLimit));
  // ... and twice as long: four times FLT_MIN.
  const D3DXVECTOR3 aboveLimit(0, 0, std::ldexp(1.0f, -62));
  EXPECT_TRUE(ClosestPointsOfLines(&on1, &on2, &s, &t, &p0, &p1, &q0, &aboveLimit));
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
}

TEST(ClosestPointsOfLinesTest, ALineOfNoLengthIsParallelWithUndefinedParameter) {
  const D3DXVECTOR3 p0(1, 0, 1), q0(0, 0, 0), q1(0, 0, 4);
  D3DXVECTOR3 on1, on2;
  float s, t;
  EXPECT_FALSE(ClosestPointsOfLines(&on1, &on2, &s, &t, &p0, &p0, &q0, &q1));
  EXPECT_TRUE(std::isnan(s));  // 0 / 0: never inside 0..1 for a caller that checks
  EXPECT_EQ(t, 0.25f);
  EXPECT_EQ(on2, D3DXVECTOR3(0, 0, 1));
}

TEST(AngleXZTest, QuadrantBoundariesAndTheWrapAtAFullTurn) {
  struct Case {
    D3DXVECTOR3 v;
    double angle;
  };
  const Case cases[] = {
      {{1, 0, 0}, 0.0},
      {{0, 0, 1}, kPi / 2},
      {{-1, 0, 0}, kPi},
      {{-1, 0, -0.0f}, kPi},  // atan2 gives -pi here
      {{0, 0, -1}, 3 * kPi / 2},
      {{1, 0, 1}, kPi / 4},
      {{1, 100, 1}, kPi / 4},   // y plays no part
      {{-1, 0, -1}, 5 * kPi / 4},
      {{1, 0, -1e-30f}, 0.0},   // just below a full turn rounds to 2 pi and wraps to 0
      {{0, 0, 0}, 0.0},
  };
  for (const Case& c : cases) {
    const double a = AngleXZ(&c.v);
    EXPECT_DOUBLE_EQ(a, c.angle) << c.v.x << " " << c.v.z;
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * kPi);
  }
}

TEST(AngleXZTest, WorksInDoublePrecision) {
  const D3DXVECTOR3 v(1, 0, 1);
  EXPECT_EQ(AngleXZ(&v), kPi / 4);  // a float atan2 would give 0.785398185
  const D3DXVECTOR3 nan(NAN, 0, 1);
  EXPECT_TRUE(std::isnan(AngleXZ(&nan)));
}

}  // namespace
