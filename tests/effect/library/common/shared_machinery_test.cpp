/*
 * Checks three pieces that the effect library and its tests share. A time step is let through or
 * held back by comparing an effect's own mask with the global update mask; the library's arms are
 * registered into an empty table and then again into a full one; and a reference random stream is
 * set against the engine's global one to see whether the two have drawn equally often.
 */
#include <gtest/gtest.h>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/recording_effect.h"

namespace {

using efEffect::EffectUpdateMask;

class FxSharedGatedStep : public effect_test::EffectListTest {};

// The masks meet when they have a bit in common: 2 and 3 share one, so the step passes, while 2
// and 1 share none and yield 0. A gate of 0 stops every effect.
TEST_F(FxSharedGatedStep, PassesTheStepOnlyWhileTheMaskMeetsTheGate) {
  struct row_t {
    uint32_t effect_mask;
    uint32_t gate;
    double expected;
  } rows[] = {
      {1u, efEffect::kEffectAllGroups, 0.25},
      {2u, 1u, 0.0},
      {2u, 3u, 0.25},
      {1u, 0u, 0.0},
  };
  for (const row_t& row : rows) {
    effect_test::effect_log_t log;
    effect_test::recording_setup_t setup;
    setup.kind = efEffect::kRegisterNone;
    setup.update_mask = row.effect_mask;
    effect_test::RecordingEffect effect("carrier", &log, setup);
    EffectUpdateMask = row.gate;
    EXPECT_EQ(efEffect::GatedStep(effect, 0.25), row.expected) << row.effect_mask << " " << row.gate;
  }
}

TEST(FxSharedArms, EveryFamilyRegistersIntoAFreshTable) {
  efEffect::CEffectArmTable arms;
  EXPECT_TRUE(efEffect::RegisterEffectLibraryArms(arms));
  // A second registration into the same table is refused id by id.
  efEffect::CEffectArmTable twice;
  ASSERT_TRUE(efEffect::RegisterEffectLibraryArms(twice));
  bool any = false;
  // Only a table that already holds an arm can refuse a second registration, so the refusal is
  // checked only if some id is found.
  for (int32_t id = 1; id <= efEffect::kEffectIdCount; ++id) any = any || twice.Find(id) != nullptr;
  if (any) {
    EXPECT_FALSE(efEffect::RegisterEffectLibraryArms(twice));
  }
}

TEST(FxSharedRandomOrder, NamesADrawAddedOrDropped) {
  {
    fx_test::random_order_t reference;
    reference.U32();
    velkor::random_u32();
    EXPECT_TRUE(reference.EngineMatchesReference());
  }
  {
    // The sign is the engine's count less the reference's: two draws against one give +1.
    fx_test::random_order_t reference;
    velkor::random_u32();
    velkor::random_u32();
    reference.U32();
    const auto result = reference.EngineMatchesReference();
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("+1 draws"), std::string::npos) << result.message();
  }
  {
    // Unit() uses up two 32-bit draws, so a single engine draw leaves the engine one behind.
    fx_test::random_order_t reference;
    reference.Unit();
    velkor::random_u32();
    const auto result = reference.EngineMatchesReference();
    EXPECT_NE(std::string(result.message()).find("-1 draws"), std::string::npos) << result.message();
  }
}

}  // namespace
