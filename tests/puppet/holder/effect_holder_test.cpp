// The effect holder: its effect starts while the puppet is seen (alpha above 16) under the
// inherited update switch, follows the placement, stops at 16 or below and starts again from
// its saved id; an id that gives no effect is not retried while the puppet stays visible.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_list.h"
#include "puppet/effect_links.h"
#include "puppet/holder/effect_holder.h"

namespace {

using velkor::puppet::effect_t;
using velkor::puppet::placement_t;

struct effect_log_t {
  std::vector<std::uint32_t> dispatched;
  std::vector<std::uint8_t> switch_during_dispatch;
  std::vector<D3DXVECTOR3> positions;
  std::vector<float> scales;
  std::uint32_t direction = 0;
  int alive = 0;
};

class recorded_effect_t final : public efEffect::CEffect {
 public:
  explicit recorded_effect_t(effect_log_t& log) : CEffect(0, 1, 1, 0.0, efEffect::kRegisterNone), log_(log) {
    ++log_.alive;
  }
  ~recorded_effect_t() override { --log_.alive; }
  void SetPosition(const D3DXVECTOR3& position) override { log_.positions.push_back(position); }
  void SetScale(float scale) override { log_.scales.push_back(scale); }
  bool Update(double) override { return true; }

 private:
  effect_log_t& log_;
};

placement_t seen(std::uint32_t alpha, D3DXVECTOR3 position = {1.0f, 2.0f, 3.0f}, float height = 2.0f) {
  placement_t placement;
  placement.position = position;
  placement.size = {1.0f, height};
  placement.colour = (alpha << 24) | 0xFFFFFF;
  return placement;
}

class EffectHolder : public ::testing::Test {
 protected:
  void SetUp() override {
    velkor::puppet::effect_links_t links;
    links.exchange_inherited_update = [this](std::uint8_t value) { return std::exchange(engine_switch_, value); };
    links.dispatch_effect = [this](const velkor::puppet::SEffectRequest& request) -> efEffect::CEffect* {
      log_.dispatched.push_back(request.id);
      log_.switch_during_dispatch.push_back(engine_switch_);
      log_.direction = request.direction;
      if (request.id == kNoEffect) return nullptr;
      return new recorded_effect_t(log_);
    };
    velkor::puppet::install_effect_links(std::move(links));
  }
  void TearDown() override {
    velkor::puppet::install_effect_links({});
    efEffect::ClearEffects();
  }

  static constexpr std::uint32_t kNoEffect = 99;
  effect_log_t log_;
  std::uint8_t engine_switch_ = 7;
};

}  // namespace

TEST_F(EffectHolder, StartsAboveSixteenListedKeptAndPlacedUnderTheInheritedSwitch) {
  effect_t holder(42, false, 0, 0.0f, 0.0f);
  holder.facing_angle = 1.25f;
  holder.place(seen(16));
  EXPECT_TRUE(log_.dispatched.empty());
  holder.place(seen(17));
  ASSERT_EQ(log_.dispatched, std::vector<std::uint32_t>{42});
  EXPECT_EQ(log_.switch_during_dispatch, std::vector<std::uint8_t>{1});
  EXPECT_EQ(engine_switch_, 7);
  EXPECT_EQ(log_.direction, std::bit_cast<std::uint32_t>(1.25f));
  ASSERT_NE(holder.running(), nullptr);
  EXPECT_NE(holder.running()->flags & efEffect::kEffectListed, 0u);
  EXPECT_NE(holder.running()->flags & efEffect::kEffectKeepOnFinish, 0u);
  EXPECT_EQ(holder.pending_id(), 0u);
  ASSERT_EQ(log_.positions.size(), 1u);
  EXPECT_EQ(log_.positions[0].z, 3.0f);
  EXPECT_EQ(log_.scales, std::vector<float>{2.0f});

  effect_t own(43, true, 0, 0.0f, 0.0f);
  own.place(seen(255));
  EXPECT_EQ(log_.switch_during_dispatch.back(), 0);
}

TEST_F(EffectHolder, FollowsOnlyChangesOfPositionAndHeight) {
  effect_t holder(42, false, 0, 0.0f, 0.0f);
  holder.place(seen(255));
  holder.place(seen(255));
  EXPECT_EQ(log_.positions.size(), 1u);
  EXPECT_EQ(log_.scales.size(), 1u);
  holder.place(seen(255, {4.0f, 2.0f, 3.0f}, 2.0f));
  holder.place(seen(255, {4.0f, 2.0f, 3.0f}, 5.0f));
  EXPECT_EQ(log_.positions.size(), 2u);
  EXPECT_EQ(log_.scales, (std::vector<float>{2.0f, 5.0f}));
}

TEST_F(EffectHolder, FadingToSixteenStopsItAndSeventeenStartsItAgainFromItsId) {
  effect_t holder(42, false, 0, 0.0f, 0.0f);
  holder.place(seen(255));
  ASSERT_EQ(log_.alive, 1);
  holder.place(seen(16));
  EXPECT_EQ(log_.alive, 0);
  EXPECT_EQ(holder.running(), nullptr);
  EXPECT_EQ(holder.pending_id(), 42u);
  EXPECT_EQ(efEffect::EffectLayerCount(0), 0);
  holder.place(seen(17));
  EXPECT_EQ(log_.dispatched, (std::vector<std::uint32_t>{42, 42}));
  EXPECT_EQ(log_.alive, 1);
}

TEST_F(EffectHolder, PuppetThatStartsInvisibleStillStartsItsEffectLater) {
  effect_t holder(42, false, 0, 0.0f, 0.0f);
  holder.place(seen(0));
  holder.place(seen(200));
  EXPECT_EQ(log_.dispatched, std::vector<std::uint32_t>{42});
}

TEST_F(EffectHolder, IdWithoutAnEffectIsNotRetriedUntilThePuppetWasInvisible) {
  effect_t holder(kNoEffect, false, 0, 0.0f, 0.0f);
  holder.place(seen(255));
  holder.place(seen(255));
  EXPECT_EQ(log_.dispatched.size(), 1u);
  holder.place(seen(0));
  holder.place(seen(255));
  EXPECT_EQ(log_.dispatched.size(), 2u);
}

TEST_F(EffectHolder, DestroyingTheHolderDestroysItsEffectAndWithoutADispatcherNothingRuns) {
  {
    effect_t holder(42, false, 0, 0.0f, 0.0f);
    holder.place(seen(255));
    ASSERT_EQ(log_.alive, 1);
  }
  EXPECT_EQ(log_.alive, 0);
  velkor::puppet::install_effect_links({});
  effect_t holder(42, false, 0, 0.0f, 0.0f);
  holder.place(seen(255));
  EXPECT_EQ(holder.running(), nullptr);
  EXPECT_EQ(holder.pending_id(), 0u);
  EXPECT_FALSE(holder.play("ANY", false));
}
