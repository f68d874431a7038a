// The sheena bomb: the whole bomb leaves the effect list as it found it (every crush ends at its
// riseTime), the crushes' end sounds by size, the crystal made once after the start delay, and
// the fires that only sparkle until their burst time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/library/bombs/sheena_bomb.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// Plays the sheena bomb once as a whole, then takes its crushes and fires apart. The full run is
// dispatched by id and stepped by the effect list, with the number of listed effects compared
// before and after. Single crushes and fires are stepped by UpdateAt, with the time at the end of
// the step and the step's length, and are deleted by the test. A false result from an update means
// that the effect has ended.
const D3DXVECTOR3 kAt(1.0f, 0.0f, 3.0f);
const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

class FxSheenaBomb : public fx_test::SkillEffectTest {};

TEST_F(FxSheenaBomb, BombLeavesTheEffectListAsItFoundIt) {
  // Taken before the dispatch, so the final comparison also holds if the list does not start out
  // empty.
  const size_t before = fx_test::CollectMade().effects.size();
  fx_test::sound_log_t sounds;
  Dispatch(212, kAt, 1.0f);
  ASSERT_EQ(ListedEffects<CSheenaBomb>().size(), 1u);
  effect_census::RunFrames(60, 1.0 / 60.0);
  EXPECT_EQ(ListedEffects<CSheenaBombFire>().size(), 32u);
  EXPECT_EQ(ListedEffects<CCrushIce>().size(), 7u);
  // Past 3.9 s every crush has ended, past the shatters and sparkles everything has.
  effect_census::RunFrames(8 * 60, 1.0 / 60.0);
  EXPECT_EQ(fx_test::CollectMade().effects.size(), before);
  // Seven crushes end during the run, yet each of these sounds is heard once.
  EXPECT_EQ(sounds.Count("ef803"), 1u);
  EXPECT_EQ(sounds.Count("ef095"), 1u);
}

TEST_F(FxSheenaBomb, CrushEndSoundsFollowItsSize) {
  const struct {
    float size;
    std::vector<std::string> sounds;
  } rows[] = {{0.5f, {"ef095", "ef376"}}, {0.6f, {"ef095", "ef376", "ef806"}}, {0.8f, {"ef095", "ef376", "ef806", "ef803"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    effect_test::ResetEffectEngine();
    CCrushIce* crush = new CCrushIce(kAt, kUp, row.size, true, 1.0);
    ASSERT_TRUE(UpdateAt(*crush, 0.5, 0.5));
    // The log starts after the first update, so it holds just the sounds of the update that ends
    // the crush.
    fx_test::sound_log_t sounds;
    EXPECT_FALSE(UpdateAt(*crush, 1.0, 0.5));
    EXPECT_EQ(sounds.Names(), row.sounds);
    delete crush;
  }
}

TEST_F(FxSheenaBomb, CrystalIsMadeOnceAfterTheStartDelayAndEveryCrushEnds) {
  for (bool final : {true, false}) {
    SCOPED_TRACE(final);
    effect_test::ResetEffectEngine();
    // Set up after the reset and before the crush, so that it repeats the numbers the crush will
    // draw.
    fx_test::random_order_t reference;
    CCrushIce* crush = new CCrushIce(kAt, kUp, 2.0f, final, 1.0);
    EXPECT_TRUE(UpdateAt(*crush, 0.0, 0.0));
    // 0.009 s is still within the start delay and 0.012 s is past it, so the crystal appears
    // between these two updates.
    EXPECT_TRUE(UpdateAt(*crush, 0.009, 0.009));
    EXPECT_EQ(crush->spawned, 0);
    EXPECT_TRUE(ListedEffects<CEffectModel>().empty());
    // The lowest bit of the draw picks 3 or 4 slices. It is the first number taken from the
    // reference, so the crush must not draw any before its crystal.
    const uint32_t slices = 3 + (reference.U32() & 1u);
    EXPECT_TRUE(UpdateAt(*crush, 0.012, 0.003));
    EXPECT_EQ(crush->spawned, 1);
    const std::vector<CEffectModel*> crystals = ListedEffects<CEffectModel>();
    ASSERT_EQ(crystals.size(), 1u);
    EXPECT_EQ(crystals[0]->model.slices, slices);
    // The crystal gets what is left of the crush's 1.0 s, here 0.988 s, so both end together.
    EXPECT_DOUBLE_EQ(crystals[0]->lifetime, 1.0 - 0.012);
    EXPECT_TRUE(UpdateAt(*crush, 0.5, 0.488));
    // A later update must not make a second crystal.
    EXPECT_EQ(ListedEffects<CEffectModel>().size(), 1u);
    EXPECT_FALSE(UpdateAt(*crush, 1.0, 0.5));
    delete crush;
  }
}

TEST_F(FxSheenaBomb, FiresOnlySparkleUntilTheirBurst) {
  CSheenaBombFire* fire = new CSheenaBombFire(0.2, kAt, 1.0f, 0xC83232C8);
  EXPECT_TRUE(UpdateAt(*fire, 0.11, 0.11));
  // The sparkles may land on different layers, so the three counts are added up.
  EXPECT_EQ(effect_census::Billboards(5).size() + effect_census::Billboards(2).size() +
                effect_census::Billboards(3).size(),
            2u);
  const size_t effectsBefore = fx_test::CollectMade().effects.size();
  // The step from 0.11 to 0.3 s passes the burst time of 0.2, which ends the fire without adding a
  // listed effect.
  EXPECT_FALSE(UpdateAt(*fire, 0.3, 0.19));
  EXPECT_EQ(fx_test::CollectMade().effects.size(), effectsBefore);
  delete fire;
}

TEST_F(FxSheenaBomb, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterSheenaBombArms, arms));
}

}  // namespace
