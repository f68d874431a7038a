// The puppets' events reach the effect library's smoke puff, and its late form through the
// white smoke emitter that shows only the end of its run.
#include <gtest/gtest.h>

#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_list.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "interface/effect/library_smoke_links.h"
#include "puppet/effect_links.h"
#include "tests/effect/recording_effect.h"

namespace {

class FxSmokeLinks : public ::testing::Test {
 protected:
  void SetUp() override { effect_test::ResetEffectEngine(); }
  void TearDown() override {
    velkor::puppet::install_effect_links({});
    effect_test::ResetEffectEngine();
  }
};

TEST_F(FxSmokeLinks, ThePuffShowsAtOnceAndTheLateOneStartsFourTenthsIn) {
  velkor::Interface::install_library_smoke_links();
  const auto& links = velkor::puppet::effect_links();
  ASSERT_TRUE(links.spawn_smoke_puff && links.spawn_smoke_puff_late);
  links.spawn_smoke_puff(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  const CVertexMgr* smoke = CVertexMgr::OfLayer(2);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->SlotCount(), 2u);
  links.spawn_smoke_puff_late(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  size_t late = 0;
  for (size_t slot = 0; slot < efEffect::EffectSlotCount(); ++slot) {
    if (auto* emitter = dynamic_cast<efEffect::CSmoke*>(efEffect::EffectSlot(slot))) {
      ++late;
      EXPECT_EQ(emitter->elapsed, 0.4);
    }
  }
  EXPECT_EQ(late, 1u);
}

}  // namespace
