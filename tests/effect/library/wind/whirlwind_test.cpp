// The wind quad's draws and mirrored texture, the whirlwind's mirrored pairs, and the mote
// launchers 7 to 10 as the rising motes make them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/billboard_track.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/library/library_arms.h"
#include "effect/library/wind/whirlwind.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;

// Checks wind effects by inspecting the billboards they leave on layer 5. The first test hands a
// spawn function and a checker to the random-order runner, and the checker repeats the expected
// draws from a reference stream. The second calls PlayWhirlwind directly and compares neighbouring
// quads. The third sends ids 7 to 10 through the registered arms and counts motes by colour.
const D3DXVECTOR3 kAt(3.0f, 0.0f, 1.0f);

using FxWhirlwind = EffectLibraryTest;

TEST_F(FxWhirlwind, WindQuadDrawsItsTurnThenTwoCoinsThatMirrorTheTexture) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "wind quad",
      [] { EXPECT_TRUE(SpawnWindQuad(kAt, 0.5f, 0.8f, 2.0f, 1.0f, 1.25, 0.3)); },
      [](random_order_t& reference, const made_t& made) {
        // The draw order matters: one uniform for the rotation, then one word for each coin.
        // Swapping them would shift the stream and change the values that follow. An even word
        // gives u = 1, so the texture runs from uv[0] = 0 to uv[2] = 1; an odd word gives u = 0
        // and reverses it.
        const float rot = reference.Uniform() * 6.2831855f;
        const float u = (reference.U32() & 1u) == 0 ? 1.0f : 0.0f;
        const float v = (reference.U32() & 1u) == 0 ? 1.0f : 0.0f;
        ASSERT_EQ(made.billboards.size(), 1u);
        const CBillboard& quad = *made.billboards[0];
        EXPECT_EQ(quad.layer, 5);
        EXPECT_EQ(quad.desc.rotation, rot);
        EXPECT_EQ(quad.desc.uv[0], 1.0f - u);
        EXPECT_EQ(quad.desc.uv[1], 1.0f - v);
        EXPECT_EQ(quad.desc.uv[2], u);
        EXPECT_EQ(quad.desc.uv[3], v);
        EXPECT_EQ(quad.desc.color, 0x50C86432u);
        EXPECT_EQ(quad.color, 0x00C86432u) << "invisible until the alpha track runs";
        EXPECT_EQ(quad.positionTrack.callback, &OrbitTrack);
        EXPECT_EQ(quad.positionTrack.a[0], 1.0f);
        EXPECT_EQ(quad.positionTrack.a[2], 2.0f);
        // The orbit angle starts at 1.0, and four turns a second over 1.25 seconds add 4 * 2 pi *
        // 1.25 = 10 pi.
        EXPECT_NEAR(quad.positionTrack.b[0], 1.0f + 10.0f * 3.14159265f, 1e-5f) << "four turns a second";
        EXPECT_EQ(quad.sizeTrack.a[0], 0.8f);
        EXPECT_EQ(quad.elapsed, -0.3);
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxWhirlwind, WhirlwindPairsQuadsAboutMidHeightWidestInTheMiddle) {
  PlayWhirlwind(kAt, 2.0f, 5.5f, 0.0);
  const std::vector<CBillboard*> quads = Billboards(5);
  ASSERT_EQ(quads.size(), 120u);
  EXPECT_EQ(quads[0]->desc.width, 0.0f);
  EXPECT_EQ(quads[0]->positionTrack.a[2], 0.0f);
  EXPECT_EQ(quads[0]->desc.position.y, kAt.y);
  EXPECT_EQ(quads[1]->desc.position.y, kAt.y + 5.5f);
  // Quads 2k and 2k + 1 form pair k, with f = k / 60. Pair 0 sits at radius 0, and pair 30 has f =
  // 0.5 and the widest orbit, 1 * 2 / 5 = 0.4.
  for (size_t i = 0; i < 120; i += 2) {
    const float f = static_cast<float>(i / 2) / 60.0f;
    EXPECT_EQ(quads[i]->desc.width, quads[i + 1]->desc.width);
    EXPECT_EQ(quads[i]->life, quads[i + 1]->life);
    EXPECT_EQ(quads[i]->positionTrack.a[0], quads[i + 1]->positionTrack.a[0]);
    EXPECT_EQ(quads[i]->positionTrack.a[2], std::sin(3.14159265f * f) * 2.0f / 5.0f);
    EXPECT_EQ(quads[i]->sizeTrack.a[0], quads[i]->desc.width) << "a whirlwind quad keeps its size";
  }
}

TEST_F(FxWhirlwind, MoteLaunchersRaiseTheirMotesInTheirColours) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const struct {
    int32_t id;
    uint32_t first;   // the motes' start colour: the alpha at 60 %
    size_t firstCount;
    uint32_t later;
    size_t laterCount;
  } cases[] = {
      {7, 0x78C83232, 30, 0, 0},
      {8, 0x783232C8, 30, 0, 0},
      {9, 0x783232C8, 30, 0x786464C8, 60},
      {10, 0x78C86432, 30, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Ids 8 and 9 share a start colour, so motes left over from one row would be counted in the
    // next.
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kAt;
    request.scale = 1.0f;
    DispatchEffect(&request, arms);
    size_t first = 0;
    size_t later = 0;
    for (CBillboard* mote : Billboards(5)) {
      // The lifetime picks the motes out of the other billboards on layer 5; the literal is the
      // double nearest 0.7, so the exact comparison holds.
      if (mote->life != 0.69999999999999996) continue;
      first += mote->desc.color == c.first ? 1 : 0;
      later += c.laterCount != 0 && mote->desc.color == c.later ? 1 : 0;
    }
    EXPECT_EQ(first, c.firstCount);
    EXPECT_EQ(later, c.laterCount);
  }
}

}  // namespace
