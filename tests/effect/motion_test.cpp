// The motion functions on hand-worked points: exact where the arithmetic is exact, within a few
// float steps where sines and roots come in.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "effect/motion.h"

namespace {

using namespace efEffect;
using values_t = std::array<float, 4>;

// Returns its input, so a row using it shows the time a motion hands to its ease: 0.25 for the
// lerp at 1 of 4, but 2 for the rate at elapsed 2 of 100.
float Identity(double x) { return static_cast<float>(x); }
float Square(double x) { return static_cast<float>(x * x); }

// One call of a motion and what it must give. Values left out of a braced list are zero, so {2}
// for a start means {2, 0, 0, 0}. The number of components says how many floats the motion may
// write; the expected result is its return value, which is false for the arc at both of its ends.
struct MotionCase {
  const char* name;
  MotionFunc motion;
  values_t start, p, q;
  double elapsed, duration;
  EaseFunc ease;
  size_t components;
  values_t expected;
  bool result;
  float tolerance;  // 0: exact
};

// The angle the swing rows start from. Its sine is 0.5, so spans of 10 and 20 give 5 and 10 while
// the start angle is held.
constexpr float kSixth = 0.52359878f;  // pi / 6
// The angle swept on top of the start. Halfway through the sweep the swing stands at pi/6 + pi/6 =
// pi/3, and 10 sin(pi/3) = 8.66; at its end it stands at pi/2, where the sine is 1 and the full
// span comes out.
constexpr float kThird = 1.0471976f;   // pi / 3

// Some rows worked through: the rising envelope is 10 x (0.1 / 0.2)² = 2.5, the falling one 10 x
// (1 - 0.9) / (1 - 0.8) = 5. The ballistic height is 10 + 0 x 2 - 4 x 2² / 2 = 2. The quarter hop
// is at 1 + (5 - 1) sin(pi/4) = 3.828, so the second value of p is the peak height and not a rise
// above the start. A null ease belongs only in rows whose motion does not call it, and the petal
// paths take an integer phase in that place.
const MotionCase kCases[] = {
    {"lerp1 quarter", MotionLerp1, {2}, {6}, {}, 1, 4, Identity, 1, {3}, true, 0},
    {"lerp2 three quarters", MotionLerp2, {0, 10}, {8, 2}, {}, 3, 4, Identity, 2, {6, 4}, true, 0},
    {"lerp3 at the start is the start", MotionLerp3, {0.1f, 0.2f, 0.3f}, {5, -6, 7}, {}, 0, 3, Identity, 3,
     {0.1f, 0.2f, 0.3f}, true, 0},
    {"lerp3 at the end is the target", MotionLerp3, {1, 2, 3}, {5, -6, 7}, {}, 3, 3, Identity, 3, {5, -6, 7},
     true, 0},
    {"lerp4 eases the normalised time", MotionLerp4, {}, {4, 8, -4, 1}, {}, 1, 2, Square, 4, {1, 2, -1, 0.25f},
     true, 0},
    {"rate1 ignores the duration", MotionRate1, {1}, {3}, {}, 2, 100, Identity, 1, {7}, true, 0},
    {"rate3 eases the elapsed time", MotionRate3, {0, 1, 2}, {1, 1, 1}, {}, 0.5, 9, Square, 3,
     {0.25f, 1.25f, 2.25f}, true, 0},
    {"rate4", MotionRate4, {1, 1, 1, 1}, {2, 0, -2, 4}, {}, 1.5, 1, Identity, 4, {4, 1, -2, 7}, true, 0},
    {"ballistic3", MotionBallistic3, {0, 10, 0}, {2, 0, 1}, {0, -4, 0}, 2, 1, Identity, 3, {4, 2, 2}, true, 0},
    {"envelope rises", MotionEnvelope1, {10}, {0.2f}, {0.8f}, 0.1, 1, Square, 1, {2.5f}, true, 1e-5f},
    {"envelope holds", MotionEnvelope1, {10}, {0.2f}, {0.8f}, 0.5, 1, Square, 1, {10}, true, 0},
    {"envelope falls", MotionEnvelope1, {10}, {0.2f}, {0.8f}, 0.9, 1, Identity, 1, {5}, true, 1e-5f},
    {"arc starts on the ground", MotionBezierArc3, {}, {10, 0, 0}, {0, 5, 0}, 0, 1, nullptr, 3, {}, false, 0},
    {"arc first piece", MotionBezierArc3, {}, {10, 0, 0}, {0, 5, 0}, 0.25, 1, nullptr, 3, {2.5f, 3.75f, 0},
     true, 0},
    {"arc over the middle point", MotionBezierArc3, {}, {10, 0, 0}, {0, 5, 0}, 0.5, 1, nullptr, 3, {5, 5, 0},
     true, 0},
    {"arc lands", MotionBezierArc3, {}, {10, 0, 0}, {0, 5, 0}, 1, 1, nullptr, 3, {10, 0, 0}, false, 0},
    {"bounce first hop", MotionBounce3, {}, {10, 4, 0}, {}, 0.25, 1, Identity, 3, {3.5f, 4, 0}, true, 1e-6f},
    {"bounce between hops", MotionBounce3, {}, {10, 4, 0}, {}, 0.5, 1, Identity, 3, {7, 0, 0}, true, 0},
    {"bounce second hop", MotionBounce3, {}, {10, 4, 0}, {}, 0.75, 1, Identity, 3, {8.5f, 2, 0}, true, 1e-6f},
    {"squash grows", MotionSquash2, {}, {4, 2}, {}, 0.15, 1, nullptr, 2, {2, 1}, true, 1e-6f},
    {"squash pinches", MotionSquash2, {}, {4, 2}, {}, 0.075, 1, nullptr, 2, {0, 0.5f}, true, 1e-6f},
    {"squash has grown", MotionSquash2, {}, {4, 2}, {}, 0.3, 1, nullptr, 2, {4, 2}, true, 1e-5f},
    {"hop quarter", MotionHop3, {0, 1, 0}, {10, 5, -10}, {}, 0.25, 1, nullptr, 3, {2.5f, 3.8284271f, -2.5f},
     true, 1e-6f},
    {"hop peaks halfway", MotionHop3, {0, 1, 0}, {10, 5, -10}, {}, 0.5, 1, nullptr, 3, {5, 5, -5}, true, 0},
    {"hop lands at the start height", MotionHop3, {0, 1, 0}, {10, 5, -10}, {}, 1, 1, nullptr, 3, {10, 1, -10},
     true, 1e-6f},
    {"bulge halfway", MotionBulge3, {}, {10, 0, 0}, {0, 4, 0}, 1, 2, Identity, 3, {5, 1, 0}, true, 0},
    {"bulge ends on the target", MotionBulge3, {}, {10, 0, 0}, {0, 4, 0}, 2, 2, Identity, 3, {10, 0, 0}, true, 0},
    {"spiral starts on its radius", MotionSpiral3, {}, {10, 0, 0}, {1, 2, 0}, 0, 2, Identity, 3, {2, 0, 0}, true,
     0},
    {"spiral turns by the elapsed time", MotionSpiral3, {}, {10, 0, 0}, {1, 2, 1.5707964f}, 1, 2, Identity, 3,
     {5, 1.6829420f, 1.0806046f}, true, 1e-6f},
    {"petal A first phase", MotionPetalPath3A, {}, {1, 2, 3}, {5, 6, 7}, 0.0375, 1, PhaseAsEase(0), 3,
     {0.6693927f, 1, 1.5f}, true, 1e-6f},
    {"petal A middle phase wobbles", MotionPetalPath3A, {}, {1, 2, 3}, {5, 6, 7}, 0.375, 1, PhaseAsEase(25), 3,
     {2.5937552f, 3.4142136f, 4.4142136f}, true, 2e-6f},
    {"petal A rests on the end point", MotionPetalPath3A, {}, {1, 2, 3}, {5, 6, 7}, 0.6, 1, PhaseAsEase(0), 3,
     {5.2026390f, 6, 7}, true, 1e-6f},
    {"petal B first phase", MotionPetalPath3B, {}, {1, 2, 3}, {5, 6, 7}, 0.0625, 1, PhaseAsEase(0), 3,
     {0.7524413f, 1, 1.5f}, true, 1e-6f},
    {"petal B ends on the end point", MotionPetalPath3B, {}, {1, 2, 3}, {5, 6, 7}, 1, 1, PhaseAsEase(0), 3,
     {4.7729593f, 6, 7}, true, 1e-6f},
    {"swing A holds its start angle", MotionPetalSwing2A, {}, {10, 20}, {kSixth, kThird}, 0.1, 1, nullptr, 2,
     {5, 10}, true, 1e-5f},
    {"swing A swings", MotionPetalSwing2A, {}, {10, 20}, {kSixth, kThird}, 0.375, 1, nullptr, 2,
     {8.6602540f, 17.320508f}, true, 1e-5f},
    {"swing A past 0.6 is the start", MotionPetalSwing2A, {1, 2}, {10, 20}, {kSixth, kThird}, 0.7, 1, nullptr, 2,
     {1, 2}, true, 0},
    {"swing B holds its start angle", MotionPetalSwing2B, {}, {10, 20}, {kSixth, kThird}, 0.1, 1, nullptr, 2,
     {5, 10}, true, 1e-5f},
    {"swing B ends on the full span", MotionPetalSwing2B, {}, {10, 20}, {kSixth, kThird}, 1, 1, nullptr, 2,
     {10, 20}, true, 1e-5f},
};

}  // namespace

// Runs the whole table through one call shape; the expectations are non-fatal, so a failing row
// does not hide the rows after it.
TEST(MotionFunctions, EveryCurveGivesItsValueAtHandWorkedPoints) {
  for (const MotionCase& c : kCases) {
    // Puts the row's name into each failure message, since the line number is the same for the
    // whole table.
    SCOPED_TRACE(c.name);
    // -99 marks floats not yet written. It is no row's expected value, so a component the motion
    // leaves alone fails its comparison.
    values_t out = {-99, -99, -99, -99};
    EXPECT_EQ(c.motion(out.data(), c.start.data(), c.elapsed, c.duration, c.ease, c.p.data(), c.q.data()),
              c.result);
    for (size_t i = 0; i < c.components; ++i) {
      // Zero asks for equality, so a new row whose value comes from sines, roots or inexact
      // fractions needs a tolerance of its own.
      if (c.tolerance == 0) {
        EXPECT_EQ(out[i], c.expected[i]) << i;
      } else {
        EXPECT_NEAR(out[i], c.expected[i], c.tolerance) << i;
      }
    }
    // The components past the motion's own must still hold the marker: a two-component motion that
    // wrote a third float would overrun a caller's two-float buffer.
    for (size_t i = c.components; i < 4; ++i) EXPECT_EQ(out[i], -99) << "wrote past its value";
  }
}

// The start, p and q all hold nines while the output holds four different values, so copying or
// mixing in an input would show. The answer is still true.
TEST(MotionFunctions, MotionNoneChangesNothing) {
  values_t out = {1, 2, 3, 4};
  const values_t other = {9, 9, 9, 9};
  EXPECT_TRUE(MotionNone(out.data(), other.data(), 1, 1, Identity, other.data(), other.data()));
  EXPECT_EQ(out, (values_t{1, 2, 3, 4}));
}

// The phase travels as an integer inside a function-pointer argument and is never called. The
// values cover zero, a negative number, whose sign must survive, and 100000, which does not fit in
// 16 bits.
TEST(MotionFunctions, APetalPhaseSurvivesTheTripThroughTheEasingArgument) {
  for (int32_t phase : {0, 25, -30, 100000}) EXPECT_EQ(PhaseOfEase(PhaseAsEase(phase)), phase);
}

TEST(MotionFunctions, APetalTimeJustUnderABoundaryInDoubleStaysAFiniteValue) {
  // 0.15 - 1e-10 rounds to the float 0.15: the middle phase's power must not see a negative base.
  const values_t start{}, middle{1, 2, 3}, end{5, 6, 7};
  values_t out{};
  // Floats near 0.15 are about 1.5e-8 apart, so 1e-10 is lost in the conversion. A phase picked in
  // double and a base computed in float could then disagree about the side of the boundary, and a
  // negative base under a fractional power gives NaN.
  MotionPetalPath3A(out.data(), start.data(), 0.15 - 1e-10, 1.0, PhaseAsEase(0), middle.data(), end.data());
  // Only finiteness is asked for, which rules out NaN as well as infinity.
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(out[i])) << i;
}
