// The triple-slash hits: lines per 0.04 s tick with the third ending the effect (also within one
// long frame), the slash hits' fixed size and angles, the scale defaults, and every id.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/character_skills/ibuki_skill.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

const D3DXVECTOR3 kTarget(1.0f, 2.0f, 3.0f);

using FxIbuki = EffectLibraryTest;

TEST_F(FxIbuki, ALineEveryFourHundredthsAndTheThirdEndsItsUpdate) {
  // The counts are totals, not lines per step. In the third case the elapsed times are 0.05, 0.08
  // and 0.12, which pass the ticks at 0.04, 0.08 and 0.12 one by one; 0.09 in a single step passes
  // two of them, and 0.039 passes none.
  const struct {
    std::vector<double> steps;
    std::vector<size_t> lines;  // after each step
    bool alive;                 // after the last
  } cases[] = {
      {{0.039}, {0}, true},
      {{0.05, 0.05}, {1, 2}, true},
      {{0.05, 0.03, 0.04}, {1, 2, 3}, false},
      {{0.09}, {2}, true},
      {{0.13}, {3}, false},
      {{0.3}, {3}, false},  // a frame of seven ticks still makes three
  };
  for (const auto& row : cases) {
    effect_test::ResetEffectEngine();
    // The test owns the slash and destroys it at the end of each row, before the next row resets
    // the engine.
    std::unique_ptr<CIbukiSkill1> slash(new CIbukiSkill1(kTarget, 0x786464C8, -0.1f, 40.0f));
    ASSERT_TRUE(slash->Update(0.0));
    bool alive = true;
    for (size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE(i);
      // The test moves the clock itself and then passes the same step to Update, so elapsed
      // already includes it. For the second 0.05 the update covers 0.05 to 0.10 and finds the tick
      // at 0.08.
      slash->elapsed += row.steps[i];
      alive = slash->Update(row.steps[i]);
      EXPECT_EQ(Billboards(5).size(), row.lines[i]);
    }
    EXPECT_EQ(alive, row.alive);
  }
  // The lines outlive the slash that made them: it was destroyed with its row, and no reset has
  // followed.
  const std::vector<CBillboard*> lines = Billboards(5);  // those of the last row
  ASSERT_EQ(lines.size(), 3u);
  for (const CBillboard* line : lines) {
    // A line opens with no width and a height of 3, and its size track leads to 40 wide and 0
    // high, so it stretches out while it thins away. The slash's length argument sets only the
    // width.
    EXPECT_EQ(line->desc.width, 0.0f);
    EXPECT_EQ(line->desc.height, 3.0f);
    EXPECT_FLOAT_EQ(line->desc.rotation, -0.1f);
    EXPECT_FLOAT_EQ(line->sizeTrack.a[0], 40.0f);
    EXPECT_EQ(line->sizeTrack.a[1], 0.0f);
    EXPECT_DOUBLE_EQ(line->life, 0.2);
  }
}

using FxIbukiArms = EffectLibraryTest;

// The half sizes the effect's billboards grow to.
std::vector<float> FinalSizes() {
  // Takes in every billboard present, slash lines as well as rings, so a caller can ask only
  // whether a size occurs, not which billboard has it.
  std::vector<float> sizes;
  for (const CBillboard* billboard : Billboards(5)) sizes.push_back(billboard->sizeTrack.a[0]);
  return sizes;
}

// Exact comparison is enough here, since the sizes looked for are whole numbers that a float holds
// without rounding.
bool Contains(const std::vector<float>& sizes, float size) {
  for (const float each : sizes) {
    if (each == size) return true;
  }
  return false;
}

TEST_F(FxIbukiArms, EveryIdStartsItsSlashLinesAndScaleZeroTakesTheDefaults) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterIbukiSkillArms, arms));
  // Ids 541 and 542 give the same length and ring for scales 0 and 9, so they ignore the scale and
  // differ in angle. For 547 and 628 the ring fits four times the scale: 3 gives 12, and 0,
  // replaced by 12, gives 48.
  const struct {
    int32_t id;
    float scale;
    uint32_t color;
    float rotation;
    float length;
    float ring;  // a half size only that scale gives
  } cases[] = {
      {541, 0.0f, 0x786464C8, -0.1f, 70.0f, 12.0f},   {542, 9.0f, 0x786464C8, 1.4f, 70.0f, 12.0f},
      {543, 0.0f, 0x78C85032, -0.1f, 40.0f, 9.0f},    {627, 2.0f, 0x78969632, -0.1f, 40.0f, 0.0f},
      {547, 0.0f, 0x78C85032, -0.1f, 80.0f, 48.0f},   {628, 3.0f, 0x78969632, -0.1f, 80.0f, 12.0f},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kTarget;
    request.scale = row.scale;
    // These arms hand back no effect even though they start one, so the slash has to be found
    // through the engine's list.
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CIbukiSkill1*> made = ListedEffects<CIbukiSkill1>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->color, row.color);
    EXPECT_FLOAT_EQ(made[0]->rotation, row.rotation);
    EXPECT_EQ(made[0]->length, row.length);
    EXPECT_EQ(made[0]->position, kTarget);
    // A ring of 0 in the table means that no ring size is checked for that id.
    if (row.ring != 0.0f) {
      EXPECT_TRUE(Contains(FinalSizes(), row.ring));
    }
  }
}

}  // namespace
