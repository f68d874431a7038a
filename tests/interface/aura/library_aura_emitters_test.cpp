/*
 * Installs the library's aura emitters into the program-wide emitter table, fires two ring
 * emitters through it and reads the resulting puffs back from the billboard layer they landed on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "interface/aura/aura_emitters.h"
#include "interface/aura/library_aura_emitters.h"
#include "tests/effect/recording_effect.h"

namespace {

class FxAuraEmitters : public ::testing::Test {
 protected:
  void SetUp() override { effect_test::ResetEffectEngine(); }
  void TearDown() override {
    // The emitter table outlives a test, so it is emptied here to keep installed emitters out of
    // later tests.
    velkor::Interface::aura_emitters() = {};
    effect_test::ResetEffectEngine();
  }
};

TEST_F(FxAuraEmitters, TheIndexedRingsTakeTheirIndexAfterRadiusAndSize) {
  velkor::Interface::install_library_aura_emitters();
  const auto& emitters = velkor::Interface::aura_emitters();
  ASSERT_TRUE(emitters.pulse_ring && emitters.element_ring && emitters.smoke_ring && emitters.red_ring &&
              emitters.watery_ring);
  EXPECT_FALSE(emitters.evasion_ring);
  const D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
  emitters.pulse_ring(centre, 3.0f, 0.5f, 5);     // the dark pulse colour lies under, on layer 2
  emitters.element_ring(centre, 3.0f, 0.5f, 12);  // so does element 12
  const CVertexMgr* under = CVertexMgr::OfLayer(2);
  ASSERT_NE(under, nullptr);
  // Both rings land on this one layer, so 20 counts their puffs together.
  ASSERT_EQ(under->SlotCount(), 20u);
  for (size_t slot = 0; slot < under->SlotCount(); ++slot) {
    const CBillboard* puff = under->Slot(slot);
    EXPECT_NEAR(std::hypot(puff->desc.position.x, puff->desc.position.z), 3.0f, 1e-5f);
    EXPECT_GE(puff->desc.width, 0.4f);
    EXPECT_LE(puff->desc.width, 0.5f);
  }
  // Had the pulse ring taken its index 5 for a layer, its puffs would show up here.
  EXPECT_EQ(CVertexMgr::OfLayer(5), nullptr);
}

}  // namespace
