// The whirlwind spell: what it starts at once, and the draw order of its first ring and first
// falling cross.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/heal/cure_revival.h"
#include "effect/library/wind/wind_column.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;

// Covers the whirlwind spell on two levels. One test dispatches id 421 at scale 2 and counts the
// rings, crosses, cures and sounds that exist right after it. Another calls SpawnWhirlwind
// directly and walks a reference random stream through the same draws, comparing the first ring
// pair and the first cross with the values it predicts. The last checks the registration of the
// arms.
const D3DXVECTOR3 kAt(1.0f, 0.0f, -1.0f);

class FxWindColumn : public fx_test::SkillEffectTest {};

TEST_F(FxWindColumn, StartsRingsCrossesAndTwoCureColumnsAtOnce) {
  fx_test::sound_log_t sounds;
  Dispatch(421, kAt, 2.0f);
  EXPECT_EQ(effect_census::Billboards<CPrimitive>(2).size(), 200u);
  EXPECT_EQ(effect_census::Billboards(5).size(), 1500u);
  const std::vector<CCureBadStatus*> cures = ListedEffects<CCureBadStatus>();
  ASSERT_EQ(cures.size(), 2u);
  EXPECT_EQ(cures[0]->elapsed, 0.0);
  EXPECT_EQ(cures[1]->elapsed, -0.5);
  // The scale here is 2, yet the second cure sits 3.6 above the first, not 7.2. Its elapsed time
  // of -0.5 makes it start half a second later.
  EXPECT_FLOAT_EQ(cures[1]->centre.y - cures[0]->centre.y, 3.6f) << "the raise is not scaled";
  EXPECT_EQ(cures[0]->spread, 32.0f);
  for (const char* name : {"ef048", "ef071", "ef075", "ef121", "ef108", "ef112"}) EXPECT_EQ(sounds.Count(name), 1u);
}

TEST_F(FxWindColumn, FirstRingAndFirstCrossDrawInOrder) {
  fx_test::random_order_t reference;
  SpawnWhirlwind(kAt, 1.0f);
  const std::vector<CPrimitive*> rings = effect_census::Billboards<CPrimitive>(2);
  const std::vector<CBillboard*> crosses = effect_census::Billboards(5);
  ASSERT_EQ(rings.size(), 200u);
  ASSERT_EQ(crosses.size(), 1500u);
  // Every ring's draws must be consumed although just the first pair is checked, because the
  // crosses draw after all the rings. That is 100 * (1 + 2 * 3) = 700 calls before the first
  // cross.
  for (int i = 0; i < 100; ++i) {
    const float r = 2.0f * reference.Uniform() + 4.0f;
    for (int j = 0; j < 2; ++j) {
      const float rotation = reference.Uniform() * 6.28318548f;
      const float speed = 0.5f * reference.Uniform() + 0.5f;
      const float sign = (reference.U32() & 1u) != 0 ? 1.0f : -1.0f;
      // Skipping comes after the draws; moving it above them would leave the stream out of step
      // for the cross below.
      if (i != 0) continue;
      SCOPED_TRACE(j);
      const CPrimitive& ring = *rings[j];
      EXPECT_EQ(ring.desc.width, r);
      EXPECT_EQ(ring.desc.rotation, rotation);
      EXPECT_EQ(ring.rotationTrack.a[0], sign * speed);
      EXPECT_EQ(ring.elapsed, -0.3 * j);
      EXPECT_TRUE(ring.alignToAxis);
    }
  }
  // These declarations stand in draw order, so they cannot be rearranged. The radius falls between
  // 8.8 and 13.2, and the lifetime between 1.0 and 1.6.
  const float base = reference.Uniform() * 6.28318548f;
  const float radius = (0.400000036f * reference.Uniform() + 0.8f) * 11.0f;
  const bool flipped = reference.Int(0, 2147483647) % 2 == 0;
  const double lifetime = (0.3f * reference.Uniform() + 0.5f) * 2.0f;
  const float half = (0.6f * reference.Uniform() + 0.4f) * 0.6f;
  const float rotation = reference.Uniform() * 6.28318548f;
  const float drop = 1.0f + reference.Uniform();
  const float turn = 6.28318548f - 3.14159274f * reference.Uniform();
  // An odd word means -1 here, the reverse of the ring's sign above.
  const float sigma = (reference.U32() & 1u) != 0 ? -1.0f : 1.0f;
  const uint32_t x = reference.U32();
  const CBillboard& cross = *crosses[0];
  const float side = flipped ? -radius : radius;
  EXPECT_FLOAT_EQ(cross.desc.position.x, kAt.x + side * std::cos(base));
  EXPECT_FLOAT_EQ(cross.desc.position.z, kAt.z + side * std::sin(base));
  EXPECT_EQ(cross.life, lifetime);
  EXPECT_EQ(cross.desc.width, half);
  EXPECT_EQ(cross.positionTrack.a[1], cross.desc.position.y - drop);
  EXPECT_EQ(cross.rotationTrack.a[0], rotation + sigma * turn);
  // Integer division truncates twice over whole numbers: x % 127 = 0 gives 128 * 200 / 255 = 100,
  // and 126 gives 254 * 200 / 255 = 199, so the peak alpha lies between 100 / 255 and 199 / 255.
  EXPECT_EQ(cross.alphaTrack.a[0], static_cast<float>((128u + x % 127u) * 200u / 255u) / 255.0f);
  EXPECT_EQ(cross.alpha, 0.0f);
  EXPECT_EQ(cross.timeScale, 1.5);
}

TEST_F(FxWindColumn, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterWindColumnArms, arms));
}

}  // namespace
