// World end: its clock runs at twice the frame time, a long late frame fires only the first
// event it passes, the final fade is in the second colour, and the spell leaves the effect list
// as it found it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/library/large_spells/world_end.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/skill_effect_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(0.0f, 1.0f, 2.0f);

class FxWorldEnd : public fx_test::SkillEffectTest {};

TEST_F(FxWorldEnd, ClockRunsAtTwiceTheFrameTime) {
  // Created directly rather than dispatched, so the test drives the clock by hand and also has to
  // delete the spell.
  CWorldEnd* spell = new CWorldEnd(kAt, 0x00A0D2F0, 0x00FFFFFF, 1.5f);
  // The list has already advanced elapsed to 0.3; the spell adds the frame again.
  EXPECT_TRUE(UpdateAt(*spell, 0.3, 0.3));
  EXPECT_DOUBLE_EQ(spell->elapsed, 0.6);
  EXPECT_EQ(spell->phase, 0);
  // 0 to 0.6 passes 20 periods of 0.03 and the glows' 0.5.
  EXPECT_EQ(fx_test::ParticlesOfLife(4.2).size(), 2u);
  // The list would have advanced 0.6 by 0.2 to 0.8, and the spell adds 0.2 more. Reaching 1.0 on
  // its clock moves it to phase 1.
  EXPECT_TRUE(UpdateAt(*spell, 0.8, 0.2));
  EXPECT_EQ(spell->phase, 1);
  delete spell;
}

TEST_F(FxWorldEnd, LongLateFrameFiresOnlyTheFirstEventItPasses) {
  CWorldEnd* spell = new CWorldEnd(kAt, 0x00A0D2F0, 0x00FFFFFF, 1.5f);
  spell->phase = 1;
  // The phase and the previous clock are set by hand so that a single update spans a stretch late
  // in the spell. With 4.5 + 1.5 the clock lands on 6.0.
  spell->previousClock = 3.0;
  fx_test::sound_log_t sounds;
  // From 3.0 to 6.0 on the doubled clock: past 3.8, 4.0, 4.2, 4.5 and 5.5.
  EXPECT_TRUE(UpdateAt(*spell, 4.5, 1.5));
  // One model and one sound come from the event at 3.8. The fade due at 5.5 was passed in the same
  // frame, yet it is not made, because one update fires at most one of these events.
  EXPECT_EQ(fx_test::OfLifetime<CEffectModel>(0.5).size(), 1u);
  EXPECT_EQ(sounds.Names(), std::vector<std::string>{"ef082"});
  EXPECT_TRUE(ListedEffects<CScreenFade>().empty());
  // A false result tells the list that the effect is over.
  EXPECT_FALSE(UpdateAt(*spell, 6.5, 0.1)) << "6.6 on the clock, past the end";
  delete spell;
}

// The alpha byte has to be 0xFF for either id, with white as the second colour of 419 and black as
// that of 420.
TEST_F(FxWorldEnd, FinalFadeIsOpaqueInTheSecondColour) {
  const struct {
    int32_t id;
    uint32_t fade;
  } rows[] = {{419, 0xFFFFFFFFu}, {420, 0xFF000000u}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    Dispatch(row.id, kAt, 1.0f);
    const std::vector<CWorldEnd*> spells = ListedEffects<CWorldEnd>();
    ASSERT_EQ(spells.size(), 1u);
    EXPECT_EQ(spells[0]->size, 1.5f);
    // The clock is moved to just before the fade, so that 5.45 + 0.05 = 5.5 passes its event
    // without running the whole spell.
    spells[0]->previousClock = 5.4;
    EXPECT_TRUE(UpdateAt(*spells[0], 5.45, 0.05));
    const std::vector<CScreenFade*> fades = ListedEffects<CScreenFade>();
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0]->color, row.fade);
    EXPECT_EQ(fades[0]->duration, 1.5);
  }
}

TEST_F(FxWorldEnd, FinalFadeCoversTheWindowInTheSecondColour) {
  const struct {
    int32_t id;
    uint32_t backdrop;
    uint32_t covered;
  } rows[] = {{419, 0xFF000000u, 0xFFFFFFu}, {420, 0xFFFFFFFFu, 0x000000u}};
  // The backdrop is the opposite of the fade colour in each row, so a fade that was not drawn, or
  // drawn half transparent, cannot pass for the right one.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    Dispatch(row.id, kAt, 1.0f);
    CWorldEnd* spell = ListedEffects<CWorldEnd>().front();
    spell->previousClock = 5.4;
    ASSERT_TRUE(UpdateAt(*spell, 5.45, 0.05));
    ASSERT_EQ(ListedEffects<CScreenFade>().size(), 1u);
    effect_census::RunFrames(1, 0.0);
    // This is the middle of the fade's 1.5 s, where it has to cover the picture completely.
    ListedEffects<CScreenFade>().front()->elapsed = 0.75;  // between its rise and its fall
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, row.backdrop, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawEffects(8, kEffectAllGroups);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{3, 4}}) {
      EXPECT_EQ(test_support::BackBufferPixel(device_, x, y) & 0xFFFFFFu, row.covered);
    }
  }
}

TEST_F(FxWorldEnd, SpellEndsAfterThreeAndAQuarterSecondsAndLeavesTheListAsItFoundIt) {
  // Taken before the dispatch, so that effects which were there already do not count against the
  // spell at the end.
  const size_t before = fx_test::CollectMade().effects.size();
  fx_test::sound_log_t sounds;
  Dispatch(419, kAt, 1.0f);
  // 97 frames are 3.233 s, or 6.467 on the doubled clock, just short of the end at 6.5. The three
  // frames further down bring it to 6.667 and past the end.
  effect_census::RunFrames(97, 1.0 / 30.0);
  ASSERT_EQ(ListedEffects<CWorldEnd>().size(), 1u);
  EXPECT_EQ(ListedEffects<CWorldEnd>()[0]->phase, 1) << "30 frames a second pass 1.0 on the doubled clock";
  effect_census::RunFrames(3, 1.0 / 30.0);
  EXPECT_TRUE(ListedEffects<CWorldEnd>().empty());
  EXPECT_EQ(sounds.Count("ef082"), 3u);
  EXPECT_EQ(sounds.Count("ef104"), 3u) << "at the start and as the clock passes 1.0 and 2.0";
  EXPECT_EQ(sounds.Count("ef933"), 1u);
  // The spell itself is gone by now; these four seconds let the effects it started run out, so
  // that the count can return to its first value.
  effect_census::RunFrames(4 * 30, 1.0 / 30.0);
  EXPECT_EQ(fx_test::CollectMade().effects.size(), before);
}

TEST_F(FxWorldEnd, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterWorldEndArms, arms));
}

}  // namespace
