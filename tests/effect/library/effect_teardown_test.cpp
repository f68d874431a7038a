// Deleting effects: a listed effect of each kind of release gives back its list entry and its
// layer's count, an unlisted one leaves the list alone, and every effect id played, run and
// cleared (early deletes included) leaves nothing behind for the address sanitizer to find.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/library/large_spells/catastrophe.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/hits/critical_hit.h"
#include "effect/library/crush/crush.h"
#include "effect/library/heal/cure_revival.h"
#include "effect/library/fire/fire.h"
#include "effect/library/ice/iceberg.h"
#include "effect/library/ice/ice_needle_row.h"
#include "effect/library/library_arms.h"
#include "effect/library/seals/markers.h"
#include "effect/library/character_skills/ostrelan_strike.h"
#include "effect/library/status/poison_cloud.h"
#include "effect/library/trap/set_trap.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/library/large_spells/tempest.h"
#include "effect/library/trap/trap_marker.h"
#include "effect/library/auras/upper.h"
#include "effect/resources/effect_camera.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;

const D3DXVECTOR3 kAt(1.0f, 0.0f, 2.0f);

using FxTeardown = effect_census::EffectLibraryTest;

struct teardown_case_t {
  const char* name;
  std::function<CEffect*()> make;
  int startedOnDelete = 0;  // the large spells light the field again through a fade effect
};

const teardown_case_t kTeardownCases[] = {
    {"held model (stone)", [] { return new CCatasStone("missing_stone", {1, 1, 1}, kAt, 1.0f, 1.0f, 1.0); }},
    {"held model (strike)", [] { return new COstrelanStrike(kAt, 1.0f, 0.0f, "missing_strike"); }},
    {"resources (fire)",
     [] { return new CFire(kAt, 1.0f, 1.0f, 1.0f, 1.0f, 4, 0xFFFFFFFF, 0xFFFFFFFF, false, 0.05, 0.5); }},
    {"resources (molotov)",
     [] { return new CMolotov(kAt, 1.0f, 1.0f, 1.0f, 1.0f, 4, 0xFFFFFFFF, 0xFFFFFFFF, false, 0.05, 0.5); }},
    {"device object and resources (crush)", [] { return new CCrush(kAt, {1.0f, 1.0f, 1.0f}); }},
    {"resources (trap)", [] { return new CTrap(kAt, 0xFFFFFFFF, true, true, 1.0f); }},
    {"resources (cure)", [] { return new CCureBadStatus(kAt, 0xFFFFFFFF, 1.0f, 1.0f); }},
    {"resources (poison)", [] { return new CBatPoison(kAt, 0xFFFFFFFF, 0xFFFFFFFF, 5, 1.0f, 1.0f); }},
    {"resources (critical)", [] { return new CCriticalHit(kAt, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF); }},
    {"resources (needles)", [] { return new CIceNeedle2(kAt, {1.0f, 0.0f, 0.0f}, 1.0f, 4); }},
    {"nothing of its own (twinkle)", [] { return new CTwinkle(kAt, 1.0f); }},
    {"owned effects (set trap)", [] { return new CSetTrap(kAt, 1.0f); }},
    {"effect camera and held model (iceberg)", [] { return new CIceberg(kAt, {1.0f, 1.0f, 1.0f}, 1.0f); }, 1},
    {"effect camera and resources (catastrophe)", [] { return new CCatastrophe(kAt, 1.0f); }, 1},
    {"effect camera and held model (tempest)", [] { return new CTempest(kAt, 1.0f); }, 1},
    {"plain (riser)", [] { return new CUpper(kAt, 1.0f, 0xFFFFFFFF, 1.0f, false, 5); }},
};

TEST_F(FxTeardown, DeletingAListedEffectFreesItsEntryAndItsLayersCount) {
  for (const teardown_case_t& c : kTeardownCases) {
    SCOPED_TRACE(c.name);
    effect_test::ResetEffectEngine();
    CEffect* effect = c.make();
    // Held kinds are listed by their holder.
    effect->Register(kRegisterInsert);
    ASSERT_TRUE(effect->flags & kEffectListed);
    // Run it a little first so that it holds what it makes along the way.
    effect->elapsed = 0.1;
    effect->Update(0.1);
    const int32_t index = effect->listIndex;
    const int32_t layer = effect->layer;
    const int countBefore = EffectLayerCount(layer);
    const int32_t cameraUsers = GetEffectCamera().users;
    ASSERT_EQ(EffectSlot(static_cast<size_t>(index)), effect);
    delete effect;
    EXPECT_NE(EffectSlot(static_cast<size_t>(index)), effect);
    EXPECT_EQ(EffectLayerCount(layer), countBefore - 1 + c.startedOnDelete);
    EXPECT_EQ(GetEffectCamera().users, c.startedOnDelete != 0 ? cameraUsers - 1 : cameraUsers);
    if (c.startedOnDelete == 0) {
      EXPECT_EQ(EffectSlot(static_cast<size_t>(index)), nullptr);
      // The freed entry is taken again by the next effect listed.
      auto next = std::make_unique<CUpper>(kAt, 1.0f, 0xFFFFFFFF, 1.0f, false, 5);
      EXPECT_EQ(next->listIndex, index);
    }
  }
}

TEST_F(FxTeardown, DeletingAnUnlistedEffectLeavesTheListAlone) {
  CEffect* effect = new CUpper(kAt, 1.0f, 0xFFFFFFFF, 1.0f, false, 5);
  const int32_t layer = effect->layer;
  effect->Unregister();
  auto other = std::make_unique<CUpper>(kAt, 1.0f, 0xFFFFFFFF, 1.0f, false, 5);
  const int countBefore = EffectLayerCount(layer);
  delete effect;
  EXPECT_EQ(EffectLayerCount(layer), countBefore);
  EXPECT_EQ(EffectSlot(static_cast<size_t>(other->listIndex)), other.get());
}

TEST_F(FxTeardown, EveryIdPlayedRunAndClearedOrDeletedEarlyLeavesNothingBehind) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  for (int32_t id = 1; id <= 729; ++id) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.target = kAt + D3DXVECTOR3(6.0f, 0.0f, 6.0f);
    request.scale = 1.0f;
    request.param1 = SEffectParam::FromFloat(1.0f);
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
    // A held effect is its holder's to delete, even once it has ended.
    if (held != nullptr) held->flags |= kEffectKeepOnFinish;
    effect_census::RunFrames(3, 0.25);
    // Odd ids: the whole list deleted part way through the effect's life.
    if (id % 2 == 0) effect_census::RunFrames(8, 1.0);
    held.reset();
    ClearEffects();
    EXPECT_EQ(EffectLayerCount(16), 0);
  }
}

}  // namespace
