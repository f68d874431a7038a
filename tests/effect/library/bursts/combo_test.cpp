// Combo bursts: the timeline of disc, streaks, rings and pillars, catching up in one long step,
// the sizes and alphas, the arms with their attached groups and sounds, and the order of a
// streak's and a pillar's random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/auras/enchant.h"
#include "effect/library/library_arms.h"
#include "effect/library/auras/upper.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

// Checks a combo in three ways: run by the effect list from start to end, stepped by hand to a
// chosen moment, and built by the dispatch arms. In the hand-stepped tests the combo is marked as
// started, which skips its opening, and its elapsed time is set to the end of the step before
// Update is called. Each pillar or ring shows up as a listed model and flat circles as billboards
// on the chosen layer, so the tests count and inspect those. Random values are compared with a
// reference sequence drawn in the same order.
constexpr int kLayer = 5;
const D3DXVECTOR3 kFeet(1.0f, 0.0f, 2.0f);

// Picks the particles of one class from a layer, in the layer's own order.
template <class Kind>
std::vector<Kind*> Of(int layer) {
  std::vector<Kind*> found;
  for (CBillboard* particle : Billboards(layer)) {
    if (auto* kind = dynamic_cast<Kind*>(particle)) found.push_back(kind);
  }
  return found;
}

size_t Models() { return ListedEffects<CEffectModel>().size(); }

using FxCombo = EffectLibraryTest;

TEST_F(FxCombo, DiscAtOnceThreeRingsAndEndsWithTheFourthPillar) {
  std::vector<std::string> sounds;
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  auto* combo = new CCombo(kFeet, 0x64C85050, 0x78C83232, true, kLayer, 1.0f);
  EXPECT_EQ(combo->position, kFeet + D3DXVECTOR3(0.0f, 0.3f, 0.0f));
  // Keeps the list from deleting the combo when it finishes, so that the unique_ptr can own it and
  // its counters can be read afterwards.
  combo->flags |= kEffectKeepOnFinish;
  const std::unique_ptr<CCombo> owned(combo);
  // A frame of zero length is enough to start the combo: the sound and the disc come before any
  // time has passed.
  effect_census::RunFrames(1, 0.0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"ef802"}));
  ASSERT_EQ(Billboards(kLayer).size(), 1u);
  const CBillboard& disc = *Billboards(kLayer)[0];
  // The disc takes the red, green and blue of the first colour but full alpha, FF in place of 64.
  EXPECT_EQ(disc.desc.color, 0xFFC85050u);
  EXPECT_EQ(disc.desc.width, 2.0f);
  EXPECT_DOUBLE_EQ(disc.life, 0.7);
  int frames = 0;
  // The flag drops when the list lets go of the combo, and the kept object can still be read then.
  while (combo->flags & kEffectListed) {
    ASSERT_LT(frames, 60);
    effect_census::RunFrames(1, 1.0 / 60.0);
    ++frames;
  }
  // The fourth pillar's 0.4 boundary falls just past 24 sixtieths summed in binary.
  EXPECT_EQ(frames, 25);
  EXPECT_EQ(combo->pillar_count, 4);
  EXPECT_EQ(combo->ring_count, 3);
  // The observer refers to the local vector and must be gone before that is destroyed.
  set_effect_sound_observer({});
}

TEST_F(FxCombo, OneLongStepCatchesUpButNeverPassesFourPillarsAndThreeRings) {
  CCombo combo(kFeet, 0x64C85050, 0x78C83232, false, kLayer, 1.0f);
  // The combo lives on the stack, so it has to leave the list, which would otherwise step and
  // delete it.
  combo.Unregister();
  combo.started = true;
  combo.elapsed = 0.25;
  EXPECT_TRUE(combo.Update(0.2));
  // Pillars come 0.1 s apart, so 0.25 s has passed the marks at 0.1 and 0.2. All three rings are
  // due by then as well.
  EXPECT_EQ(combo.pillar_count, 2);
  EXPECT_EQ(combo.ring_count, 3);
  combo.elapsed = 10.0;
  EXPECT_FALSE(combo.Update(9.75));
  // At 10 s far more marks have gone by, but the counts stop at their limits and the update
  // returns false.
  EXPECT_EQ(combo.pillar_count, 4);
  EXPECT_EQ(combo.ring_count, 3);
  // One model for each of the four pillars and three rings; the circles on the ground are
  // billboards and do not count here.
  EXPECT_EQ(Models(), 4u + 3u);
}

using FxComboDevice = effect_census::EffectLibraryDeviceTest;

TEST_F(FxComboDevice, PillarsAndRingsTakeTheirShapesAndRoundedAlphas) {
  CCombo combo(kFeet, 0x64C85050, 0x78C83232, false, kLayer, 1.0f);
  combo.Unregister();
  combo.started = true;
  // Just past the first pillar's mark and before the second ring's, so there is one tube of each
  // kind.
  combo.elapsed = 0.105;
  combo.Update(0.1);
  const std::vector<CEffectModel*> tubes = ListedEffects<CEffectModel>();
  ASSERT_EQ(tubes.size(), 2u);  // the pillar at 0.1, then the ring at 0.07
  const CEffectModel& pillar = *tubes[0];
  const CEffectModel& ring = *tubes[1];
  // The alpha falls from 0x64, 100, to 0x50, 80, which is four fifths; the other end of the tube
  // keeps the colour with alpha 0.
  EXPECT_EQ(pillar.start.colourB, 0x50C85050u);
  EXPECT_EQ(pillar.start.colourA, 0x00C85050u);
  EXPECT_EQ(pillar.start.scale, D3DXVECTOR3(0.7f, 4.0f, 0.7f));
  EXPECT_EQ(pillar.start.window[2], 3.0f);
  EXPECT_EQ(pillar.scaleTrack.p[1], 0.0f);
  EXPECT_EQ(pillar.alphaTrack.ease, EaseSquare);
  // The pillar turns by 0.157 radians, 9 degrees, from wherever its random start angle lies.
  EXPECT_FLOAT_EQ(pillar.angleTrack.p[0], pillar.start.angle + 0.15707964f);
  EXPECT_FALSE(pillar.cull);
  // Alpha 0x4B is 75, against 120 for the 0x78 of the second colour.
  EXPECT_EQ(ring.start.colourB, 0x4BC83232u);
  EXPECT_EQ(ring.start.scale, D3DXVECTOR3(0.78f, 2.0f, 0.78f));
  EXPECT_EQ(ring.start.window[2], 4.0f);
  EXPECT_EQ(ring.scaleTrack.p[0], 2.6f);
  EXPECT_EQ(ring.scaleTrack.p[1], 0.5f);
  bool sawRingCircle = false, sawPillarCircle = false;
  for (const CPrimitive* flat : Of<CPrimitive>(kLayer)) {
    // The ring's circle is 1.6 times as wide as its tube: 1.6 * 0.78 = 1.248 at the start and 1.6
    // * 2.6 = 4.16 at the end. Colour and width together tell it from other flat particles.
    if (flat->desc.color == 0x78C83232u && flat->desc.width == 1.248f) {
      sawRingCircle = true;
      EXPECT_FLOAT_EQ(flat->sizeTrack.a[0], 4.16f);
      EXPECT_TRUE(flat->depthTest);
    }
    if (flat->desc.color == 0x64C85050u) sawPillarCircle = true;
  }
  EXPECT_TRUE(sawRingCircle);
  EXPECT_TRUE(sawPillarCircle);
}

TEST(FxComboRandomOrder, StreakThenPillar) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "streak and pillar",
      [] {
        auto* combo = new CCombo(kFeet, 0x64C85050, 0x78C83232, false, kLayer, 2.0f);
        combo->started = true;
        // The step runs from 0.0995 to 0.1005 s and so contains the first pillar's mark at 0.1.
        combo->elapsed = 0.1005;
        combo->Update(0.001);
      },
      [](random_order_t& reference, const made_t& made) {
        std::vector<CPrimitive*> streaks;
        for (CBillboard* particle : made.billboards) {
          auto* streak = dynamic_cast<CPrimitive*>(particle);
          // Alignment to an axis sets the streak apart from the flat circles made in the same
          // update.
          if (streak != nullptr && streak->alignToAxis) streaks.push_back(streak);
        }
        ASSERT_EQ(streaks.size(), 1u);
        const CPrimitive& streak = *streaks[0];
        // From here on each line takes the next number of the sequence, so the lines must stay in
        // this order. The life comes out between 0.14 and 0.21 s.
        const double life = (0.4 + 0.2 * reference.Unit()) * 0.35;
        // Width and height are scaled by the combo's size of 2, giving 0.04 to 0.12 and 1.6 to
        // 3.2.
        const float w = (0.02f + 0.04f * reference.Uniform()) * 2.0f;
        const float h = (0.8f + 0.8f * reference.Uniform()) * 2.0f;
        const float r = 0.7f + 0.2f * reference.Uniform();
        const float a = 6.2831855f * reference.UniformBelowOne();
        // The alpha is rounded to the nearest whole step, from 153 to 255.
        const long alpha = std::lround((0.6f + 0.4f * reference.Uniform()) * 255.0f);
        // The 0.3 is the height the combo is raised above its feet; the streak climbs to between
        // 4.3 and 6.3.
        const float top = 0.3f + (2.0f + reference.Uniform()) * 2.0f;
        EXPECT_DOUBLE_EQ(streak.life, life);
        EXPECT_EQ(streak.desc.width, w);
        EXPECT_EQ(streak.desc.height, h);
        EXPECT_EQ(streak.desc.position.x, kFeet.x + r * 2.0f * std::cos(a));
        EXPECT_EQ(streak.desc.color, static_cast<uint32_t>(alpha) << 24 | 0xC83232u);
        EXPECT_FLOAT_EQ(streak.positionTrack.a[1], top);
        // While it rises the streak also drifts outwards, to 1.25 times its starting distance from
        // the centre.
        EXPECT_FLOAT_EQ(streak.positionTrack.a[0], kFeet.x + 1.25f * r * 2.0f * std::cos(a));
        EXPECT_TRUE(streak.faceCameraAroundAxis);
        // The pillar's angle is drawn after all of the streak's numbers, so one draw more or less
        // in the streak would change it.
        const float angle = 6.2831855f * reference.UniformBelowOne();
        CEffectModel* pillar = nullptr;
        for (CEffect* effect : made.effects) {
          if (auto* model = dynamic_cast<CEffectModel*>(effect)) pillar = model;
        }
        ASSERT_NE(pillar, nullptr);
        EXPECT_EQ(pillar->start.angle, angle);
      }};
  fx_test::RunRandomOrderCase(row);
}

// What one arm is expected to make: the number of combos, whether they belong to the attached
// group, and the sounds in the order they are played.
struct combo_arm_t {
  int32_t id;
  size_t combos;
  bool attached;
  std::vector<std::string> sounds;
};

TEST_F(FxCombo, ArmsBuildTheirCombosInTheirGroupsWithTheirSounds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const combo_arm_t cases[] = {
      {7, 2, false, {"ef082", "ef109"}},
      {8, 2, false, {"ef082", "ef109"}},
      {10, 2, true, {"ef082", "ef109"}},
      {178, 1, true, {"ef109"}},
      {179, 1, true, {"ef109"}},
      {671, 1, true, {"ef064", "ef109", "ef802"}},
  };
  std::vector<std::string> sounds;
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  for (const combo_arm_t& c : cases) {
    SCOPED_TRACE(c.id);
    // Clears the effects of the row before, since the checks below count everything in the list.
    effect_test::ResetEffectEngine();
    sounds.clear();
    SEffectRequest request;
    request.id = c.id;
    request.position = kFeet;
    request.scale = 1.5f;
    request.variant = 4;
    // Takes ownership of whatever the arm returns, so that it is freed at the end of the row; a
    // null result is fine.
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
    // This is a global, so the dispatch must not return with it still set, not even after making
    // attached effects.
    EXPECT_FALSE(EffectInheritFlag);
    const std::vector<CCombo*> combos = ListedEffects<CCombo>();
    ASSERT_EQ(combos.size(), c.combos);
    for (const CCombo* combo : combos) {
      EXPECT_EQ(combo->updateMask, c.attached ? kEffectAttachedGroup : kEffectBaseGroup);
      EXPECT_EQ(combo->size, 1.5f);
    }
    EXPECT_EQ(sounds, c.sounds);
    // The other arms return nothing to the caller, so the checks after this block concern id 671
    // alone.
    if (c.id != 671) {
      EXPECT_EQ(held, nullptr);
      continue;
    }
    EXPECT_EQ(combos[0]->main_colour, 0x64969632u);
    auto* glow = dynamic_cast<CEffectEnchant*>(held.get());
    ASSERT_NE(glow, nullptr);
    // The glow is handed to the caller and is in no list, so the caller has to step and free it.
    EXPECT_EQ(glow->listIndex, -1);
    // The glow stays in the base group although the combo and the CUpper made with it are
    // attached.
    EXPECT_EQ(glow->updateMask, kEffectBaseGroup);
    EXPECT_EQ(glow->color, 0x64969632u);
    EXPECT_EQ(glow->size, 1.5f);
    ASSERT_EQ(ListedEffects<CUpper>().size(), 1u);
    EXPECT_EQ(ListedEffects<CUpper>()[0]->rise, 0.5f);
    EXPECT_EQ(ListedEffects<CUpper>()[0]->updateMask, kEffectAttachedGroup);
  }
  set_effect_sound_observer({});
}

}  // namespace
