// The facade's aura and effect commands, as battle code pushes them.
#include <gtest/gtest.h>

#include <memory>

#include "interface/aura/pulse_aura.h"
#include "interface/view/view_facade.h"
#include "tests/interface/effect/effect_fixture.h"

namespace {

class AuraFacade : public effect_view_test::EffectViewFixture {
 protected:
  void SetUp() override {
    EffectViewFixture::SetUp();
    Write({actor_test::SpriteRecord(actor_test::kRace)});
    facade_ = std::make_unique<velkor::Interface::view_facade_t>(
        velkor::Interface::implement_t::links_t{core_.get(), host_.get(), nullptr, nullptr}, *core_->advancers);
  }
  void TearDown() override {
    facade_.reset();
    EffectViewFixture::TearDown();
  }

  std::unique_ptr<velkor::Interface::view_facade_t> facade_;
};

// The battle's sense aura is kind 2, with the unit's pair as its scale and particle size.
TEST_F(AuraFacade, ChangeAuraSwitchesTheSenseAuraOnWhenTheQueueReachesIt) {
  const auto actor = facade_->view->add_actor(Init(21, actor_test::kRace, 3, 2));
  ASSERT_NE(actor, nullptr);
  const auto command = facade_->change_aura(facade_->first_driver(), 21, {2, 1.5f, 0.75f}, true);
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->finished);
  const auto aura = std::dynamic_pointer_cast<velkor::Interface::watery_aura_t>(actor->auras[2]);
  ASSERT_NE(aura, nullptr);
  EXPECT_EQ(aura->scale, 1.5f);
  EXPECT_EQ(aura->particle_size, 0.75f);
  EXPECT_EQ(actor->aura_params[0], 1.5f);
  EXPECT_TRUE(facade_->change_aura(facade_->first_driver(), 22, {2, 1.0f, 1.0f}, true)->finished)
      << "no actor: passed over";
}

// Without a battle there is no player to play an entry over; a name that is not a key is a sound.
TEST_F(AuraFacade, TheEffectCommandFinishesWithNothingToPlayOver) {
  WriteSingly({effect_view_test::Singly(34, effect_view_test::kPlainId)});
  EXPECT_TRUE(facade_->effect(facade_->first_driver(), "34", 0.0)->finished);
  EXPECT_TRUE(facade_->effect(facade_->first_driver(), "ef098", 1.0)->finished);
  EXPECT_TRUE(recorder_.dispatched.empty());
}

}  // namespace
