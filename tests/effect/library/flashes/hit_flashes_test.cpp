// Hit flashes: the combo flash's colour sets and attached group, and the flash launchers
// agreeing with the composite hits that reuse them.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/hits/down_hit.h"
#include "effect/library/flashes/hit_flashes.h"
#include "effect/library/rotating/rotate_hit_arms.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(1.0f, 0.5f, -2.0f);

// Holds copies, not pointers, because the next PlayedBy resets the engine while the earlier result
// is still needed for comparison.
struct made_flash_t {
  int layer;
  uint32_t color;
  double life;
  double elapsed;
  float width;
  float height;
  D3DXVECTOR3 position;
  bool depthTest;
};

// What a launcher left on the billboard layers, seeded alike each time.
std::vector<made_flash_t> PlayedBy(int32_t id, const D3DXVECTOR3& at, float scale, CEffectArmTable& arms) {
  // Reset and seed together give each launcher empty layers and the same random state. Leave one
  // out and two runs could differ for reasons that have nothing to do with the launchers.
  effect_test::ResetEffectEngine();
  velkor::seed_global_random_engine(effect_census::kSeed);
  SEffectRequest request;
  request.id = id;
  request.position = at;
  request.scale = scale;
  DispatchEffect(&request, arms);
  std::vector<made_flash_t> made;
  for (const CBillboard* b : fx_test::CollectMade().billboards) {
    made.push_back({b->layer, b->desc.color, b->life, b->elapsed, b->desc.width, b->desc.height, b->desc.position,
                    b->depthTest});
  }
  return made;
}

// Registers plain flashes, down hits and rotating hits in one table, so a composite and the flash
// it reuses go through the same dispatch.
class FxHitFlashes : public EffectLibraryTest {
 protected:
  void SetUp() override {
    EffectLibraryTest::SetUp();
    ASSERT_TRUE(RegisterHitFlashArms(arms_));
    ASSERT_TRUE(RegisterDownHitArms(arms_));
    ASSERT_TRUE(RegisterRotateHitArms(arms_));
  }
  CEffectArmTable arms_;
};

// Variants 2 and 7 share one colour set. The rows 0, 8 and -1 sit just outside the range and take
// the grey pair. INT32_MIN is there because subtracting one from it to form an index would
// overflow, so the range has to be checked first.
TEST_F(FxHitFlashes, ComboColourSetsFallBackToGreyOutsideOneToSeven) {
  const struct {
    int32_t variant;
    uint32_t first;
    uint32_t second;
  } cases[] = {{1, 0x64C85050, 0x78C83232}, {2, 0x646464C8, 0x783232C8}, {3, 0x5064FA14, 0x60145014},
               {4, 0x64969632, 0x783C3C14}, {5, 0x78643296, 0x9028143C}, {6, 0x64C86432, 0x78502814},
               {7, 0x646464C8, 0x783232C8}, {0, 0x46A0A0A0, 0x54808080}, {8, 0x46A0A0A0, 0x54808080},
               {-1, 0x46A0A0A0, 0x54808080}, {INT32_MIN, 0x46A0A0A0, 0x54808080}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    const combo_flash_colors_t colors = ComboFlashColors(c.variant);
    EXPECT_EQ(colors.first, c.first);
    EXPECT_EQ(colors.second, c.second);
  }
}

// Variant 3 must bring the third colour pair of the table above, and the request's scale becomes
// the size.
TEST_F(FxHitFlashes, ComboFlashJoinsTheAttachedGroupAndClearsTheSwitch) {
  SEffectRequest request;
  request.id = 5;
  request.position = kAt;
  request.scale = 2.0f;
  request.variant = 3;
  // A null result means the caller has nothing to hold; the combo lives in the effect list, where
  // the next line finds it.
  EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
  const std::vector<CCombo*> combos = ListedEffects<CCombo>();
  ASSERT_EQ(combos.size(), 1u);
  EXPECT_EQ(combos[0]->main_colour, 0x5064FA14u);
  EXPECT_EQ(combos[0]->second_colour, 0x60145014u);
  EXPECT_TRUE(combos[0]->announce);
  EXPECT_EQ(combos[0]->particle_layer, 5);
  EXPECT_EQ(combos[0]->size, 2.0f);
  EXPECT_EQ(combos[0]->updateMask, kEffectAttachedGroup);
  // The flag is global, so it has to be off again once dispatch returns; otherwise it would still
  // be set when the next effect is made.
  EXPECT_FALSE(EffectInheritFlag);
}

// With equal seeds the composite must match the plain flash particle by particle, random lives
// included. That holds only if it plays the flash before taking other draws. Its own additions may
// follow, so the composite may be longer but not shorter, and the size check keeps the index in
// range.
TEST_F(FxHitFlashes, DownHitsOpenWithTheOrangeFlashAndBurst) {
  const struct {
    int32_t composite;
    int32_t flash;
  } cases[] = {{606, 15}, {607, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.composite);
    const std::vector<made_flash_t> flash = PlayedBy(c.flash, kAt, 1.5f, arms_);
    const std::vector<made_flash_t> composite = PlayedBy(c.composite, kAt, 1.5f, arms_);
    ASSERT_FALSE(flash.empty());
    ASSERT_GE(composite.size(), flash.size());
    for (size_t i = 0; i < flash.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(composite[i].layer, flash[i].layer);
      EXPECT_EQ(composite[i].color, flash[i].color);
      EXPECT_EQ(composite[i].life, flash[i].life);
      EXPECT_EQ(composite[i].elapsed, flash[i].elapsed);
      EXPECT_EQ(composite[i].width, flash[i].width);
      EXPECT_EQ(composite[i].position, flash[i].position);
    }
    // Counts what the last PlayedBy left behind. The composite is played after the flash for this
    // reason; in the other order the reset would have cleared it.
    EXPECT_EQ(ListedEffects<CDownHitEx>().size(), 1u);
  }
}

TEST_F(FxHitFlashes, RotatingHitRingsEightBlueFlashesAtHalfSize) {
  const float s = 2.0f;
  // Half of scale 2 is 1, so the reference is the blue flash at scale 1, set against the rotating
  // hit at its full scale.
  const std::vector<made_flash_t> one = PlayedBy(13, kAt, 0.5f * s, arms_);
  const std::vector<made_flash_t> ring = PlayedBy(84, kAt, s, arms_);
  ASSERT_FALSE(one.empty());
  ASSERT_EQ(ring.size(), 8 * one.size()) << "eight blue flashes and nothing else at once";
  // The flashes are made point by point; the layers interleave them, so compare as multisets of
  // what does not depend on the random draws (spark lives do).
  auto key = [](const made_flash_t& m) { return std::make_tuple(m.layer, m.color, m.depthTest); };
  std::vector<decltype(key(one[0]))> expected;
  for (int k = 0; k < 8; ++k) {
    for (const made_flash_t& m : one) expected.push_back(key(m));
  }
  std::vector<decltype(key(one[0]))> got;
  for (const made_flash_t& m : ring) got.push_back(key(m));
  // Sorting both lists makes the vector comparison ignore order but still count repeats: each key
  // of the single flash must turn up eight times as often in the ring.
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
}

// Each of the eight flashes takes one draw more than id 13 (the rotating hit's turn of its
// flash), in the same place in the order: the engine ends where eight such flashes leave it.
TEST_F(FxHitFlashes, RotatingHitTakesOneExtraDrawPerFlash) {
  const float s = 2.0f;
  SEffectRequest request;
  request.id = 84;
  request.position = kAt;
  request.scale = s;
  velkor::seed_global_random_engine(effect_census::kSeed);
  DispatchEffect(&request, arms_);
  // Takes a copy of the engine, so the reseeding below does not disturb the state kept for the
  // final comparison.
  const auto afterRing = velkor::global_random_engine();
  const size_t ringMade = fx_test::CollectMade().billboards.size();
  // The second run starts from the same reset layers and seed, otherwise neither the particle
  // counts nor the engine states could be compared.
  effect_test::ResetEffectEngine();
  velkor::seed_global_random_engine(effect_census::kSeed);
  // A three by three grid with a spacing of 5 and its centre left out, which makes eight points.
  constexpr float kPoints[8][2] = {{5.0f, 5.0f},  {5.0f, 0.0f},  {5.0f, -5.0f}, {-5.0f, 5.0f},
                                   {-5.0f, 0.0f}, {-5.0f, -5.0f}, {0.0f, 5.0f}, {0.0f, -5.0f}};
  for (const auto& xz : kPoints) {
    // The value is thrown away; the call is there to move the engine on by the one extra draw, and
    // it has to come before the flash's own draws.
    velkor::draw_uniform_real(kEffectAmountRange);
    PlayHitFlashBlue(kAt + D3DXVECTOR3(xz[0], 0.25f * s, xz[1]), 0.5f * s);
  }
  const auto afterFlashes = velkor::global_random_engine();
  EXPECT_EQ(fx_test::CollectMade().billboards.size(), ringMade);
  // The four words are the engine's state, so when they agree, later draws would agree too. This
  // catches a draw added or dropped even where the particles look the same.
  EXPECT_TRUE(afterRing.x == afterFlashes.x && afterRing.y == afterFlashes.y && afterRing.z == afterFlashes.z &&
              afterRing.w == afterFlashes.w);
}

TEST_F(FxHitFlashes, RegisterOnce) {
  // Uses a table of its own because the fixture has already registered these arms in arms_.
  CEffectArmTable table;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterHitFlashArms, table));
}

}  // namespace
