// The bolt's shape from a fixed seed: the smooth curve through the three points, the random
// offsets of the inner points drawn angle, angle, amount per point, the texture slide drawn last,
// and the zig-zag redrawn only when the elapsed time crosses a multiple of the interval.
#include <gtest/gtest.h>

#include "effect/effect_list.h"
#include "effect/lightning/effect_thunder.h"
#include "tests/effect/lightning/lightning_test_support.h"

namespace {

using efEffect::CEffectThunder;
using lightning_test::ExpectNear;

// Checks how make_path turns three points into a bolt and when Update builds it again. The smooth
// curve goes into baseCurve and the displaced copy into bolt, so a jitter of 0 makes the two equal
// and a known seed makes the displacement predictable. Point counts are set after construction and
// before make_path, which clamps them. The last test watches the global random engine: an
// unchanged state means that no new shape was drawn.
class ThunderPath : public lightning_test::SeededEffectTest {};

TEST_F(ThunderPath, TheBaseCurveBendsThroughTheMiddlePoint) {
  auto* thunder = new CEffectThunder({0, 0, 0}, {4, 4, 0}, {8, 0, 0}, 1.0f, 0.0f, 0.0f);
  thunder->pointCount = 4;
  EXPECT_TRUE(thunder->make_path());
  // A count of 4 means four segments and five points. The height follows 16t(1 - t): t = 0.25
  // gives 3 and t = 0.5 gives 4.
  const D3DXVECTOR3 expected[] = {{0, 0, 0}, {2, 3, 0}, {4, 4, 0}, {6, 3, 0}, {8, 0, 0}};
  for (int i = 0; i <= 4; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(thunder->baseCurve[i], expected[i]);
    ExpectNear(thunder->bolt[i], expected[i]);
  }
  EXPECT_EQ(thunder->builtCount, 4);
}

TEST_F(ThunderPath, EachInnerPointDrawsTwoAnglesAndAnAmountThenTheTextureSlides) {
  auto* thunder = new CEffectThunder({0, 0, 0}, {4, 4, 0}, {8, 0, 0}, 1.0f, 2.0f, 0.0f);
  thunder->pointCount = 4;
  thunder->make_path();
  const D3DXVECTOR3 base[] = {{2, 3, 0}, {4, 4, 0}, {6, 3, 0}};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    // Direction and amount are drawn in separate statements because the order of two draws inside
    // one expression would not be fixed.
    const D3DXVECTOR3 direction = NextDirection();
    const float amount = NextAmount();
    ExpectNear(thunder->bolt[i], base[i - 1] + direction * (2.0f * amount));
  }
  const float slide = NextAmount();
  EXPECT_FLOAT_EQ(thunder->uStart, slide);
  // The slide moves both texture positions alike, so they stay 0.25 apart.
  EXPECT_FLOAT_EQ(thunder->uNext, 0.25f + slide);
  ExpectNear(thunder->bolt[0], {0, 0, 0});
  ExpectNear(thunder->bolt[4], {8, 0, 0});
  ExpectNoFurtherDraws();
}

TEST_F(ThunderPath, ThePointCountIsClampedToOneAndThirtyTwo) {
  // The clamped count is written back to pointCount. It is also the index of the bolt's last
  // point, so with 32 segments index 32 must exist and hold the end point.
  const struct {
    int given;
    int built;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {32, 32}, {33, 32}, {1000, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    auto* thunder = new CEffectThunder({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1.0f, 0.0f, 0.0f);
    thunder->pointCount = c.given;
    thunder->make_path();
    EXPECT_EQ(thunder->pointCount, c.built);
    EXPECT_EQ(thunder->builtCount, c.built);
    ExpectNear(thunder->bolt[c.built], {2, 0, 0});
  }
}

TEST_F(ThunderPath, TheZigZagIsRedrawnOnlyWhenAnIntervalBoundaryIsCrossed) {
  auto* thunder = new CEffectThunder({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1.0f, 1.0f, 0.1f);
  thunder->pointCount = 2;
  thunder->make_path();
  // The copy is taken after make_path has made its own draws, so a later difference can come only
  // from Update.
  velkor::Xorshift::xorshift128_t before = velkor::global_random_engine();
  thunder->elapsed = 0.15;
  EXPECT_TRUE(thunder->Update(0.04));
  EXPECT_EQ(velkor::global_random_engine().w, before.w) << "0.11 to 0.15 stays in one interval";
  // Dividing by the interval of 0.1 gives 1 for 0.15 and 2 for 0.21; the change of whole number
  // triggers the redraw.
  thunder->elapsed = 0.21;
  EXPECT_TRUE(thunder->Update(0.06));
  EXPECT_NE(velkor::global_random_engine().w, before.w) << "0.15 to 0.21 crosses 0.2";
  // The redraw has moved the engine on, so a fresh copy is needed before the frozen case.
  before = velkor::global_random_engine();
  thunder->regenInterval = 0.0;
  thunder->elapsed = 5.0;
  EXPECT_TRUE(thunder->Update(1.0));
  EXPECT_EQ(velkor::global_random_engine().w, before.w) << "interval 0 freezes the shape";
}

}  // namespace
