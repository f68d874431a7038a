// The effect holder: its effect starts while the puppet is seen (alpha above 16) under the
// inherited update switch, follows the placement, stops at 16 or below and starts again from
// its saved id; an id that gives no effect is not retried while the puppet stays visible.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_list.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "puppet/holder/effect_holder.h"

namespace {

using velkor::puppet::effect_t;
using velkor::puppet::placement_t;

// What the arms and the recorded effects report. Entry i of switch_during_dispatch belongs to
// entry i of dispatched, while received holds just the latest request.
struct effect_log_t {
  std::vector<std::int32_t> dispatched;
  std::vector<bool> switch_during_dispatch;
  efEffect::SEffectRequest received;
  std::vector<D3DXVECTOR3> positions;
  std::vector<float> scales;
  // Constructions minus destructions: 1 while one effect is held, 0 after it is destroyed, and
  // below 0 if a destructor ran twice.
  int alive = 0;
};

// The arms below write here; each test points it at its own log.
effect_log_t* g_log = nullptr;

// Stands in for a real effect and reports to the current log. Construction and destruction both
// write through g_log, so the log must be set for as long as such an effect exists.
class recorded_effect_t final : public efEffect::CEffect {
 public:
  recorded_effect_t(int kind) : CEffect(0, 1, 1, 0.0, kind) { ++g_log->alive; }
  ~recorded_effect_t() override { --g_log->alive; }
  void SetPosition(const D3DXVECTOR3& position) override { g_log->positions.push_back(position); }
  void SetScale(float scale) override { g_log->scales.push_back(scale); }
  bool Update(double) override { return true; }
};

// Shared by the other arms for logging, and registered by itself for kNoEffect, where its null
// result is the point. The switch is sampled here because the holder changes it just for the
// duration of the dispatch.
efEffect::CEffect* record(const efEffect::SEffectRequest& request) {
  g_log->dispatched.push_back(request.id);
  g_log->switch_during_dispatch.push_back(efEffect::EffectInheritFlag);
  g_log->received = request;
  return nullptr;
}

// A held effect the caller lists.
efEffect::CEffect* unlisted_arm(const efEffect::SEffectRequest& request) {
  record(request);
  // With kRegisterNone the effect comes back unlisted, so a listed flag seen later on it must come
  // from the holder.
  return new recorded_effect_t(efEffect::kRegisterNone);
}

// A held effect that is listed already.
efEffect::CEffect* listed_arm(const efEffect::SEffectRequest& request) {
  record(request);
  // The effect is already in the list when the holder receives it, so the holder must not add it a
  // second time.
  return new recorded_effect_t(efEffect::kRegisterAppend);
}

// The process-wide table keeps its arms, so they are registered once per process; no arm of
// the effect libraries lives in this program.
constexpr std::int32_t kUnlisted = 700;
constexpr std::int32_t kListed = 701;
constexpr std::int32_t kNoEffect = 702;

void register_arms_once() {
  // The static initialiser runs on the first call only; later fixtures reuse its result instead of
  // registering the same ids again.
  static const bool registered = efEffect::EffectArms().Register(kUnlisted, unlisted_arm) &&
                                 efEffect::EffectArms().Register(kListed, listed_arm) &&
                                 efEffect::EffectArms().Register(kNoEffect, record);
  // A fatal assertion leaves just this function, which is why SetUp wraps the call and stops on
  // its failure.
  ASSERT_TRUE(registered);
}

// The alpha goes into the top byte, so 17 gives 0x11FFFFFF; it must not exceed 255. The height
// becomes size.y, which the holder uses as the effect's scale.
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
    ASSERT_NO_FATAL_FAILURE(register_arms_once());
    // Set before the list is cleared, because destroying a recorded effect writes to the log.
    g_log = &log_;
    efEffect::ClearEffects();
    efEffect::EffectInheritFlag = false;
  }
  void TearDown() override {
    // The list is emptied while g_log still points at the log; with the pointer reset first, the
    // destructor of a leftover effect would write through null.
    efEffect::ClearEffects();
    efEffect::EffectInheritFlag = false;
    g_log = nullptr;
  }

  // GoogleTest builds a new fixture for each test, so every test begins with an empty log.
  effect_log_t log_;
};

}  // namespace

TEST_F(EffectHolder, StartsAboveSixteenListedKeptAndPlacedUnderTheInheritedSwitch) {
  // The constructor values reappear in the request checked below: 3 as the variant, 90 and -0.5 as
  // the two parameters. The false asks for the inherited switch to be on during the dispatch.
  effect_t holder(kUnlisted, false, 3, 90.0f, -0.5f);
  holder.facing_angle = 1.25f;
  // 16 is the highest alpha that still counts as unseen, so nothing may be dispatched yet.
  holder.place(seen(16));
  EXPECT_TRUE(log_.dispatched.empty());
  holder.place(seen(17));
  ASSERT_EQ(log_.dispatched, std::vector<std::int32_t>{kUnlisted});
  EXPECT_EQ(log_.switch_during_dispatch, std::vector<bool>{true});
  EXPECT_FALSE(efEffect::EffectInheritFlag);
  const efEffect::SEffectRequest& received = log_.received;
  EXPECT_EQ(received.start, 0.0);
  EXPECT_EQ(received.position.z, 3.0f);
  EXPECT_EQ(received.direction.x, 1.25f);
  EXPECT_EQ(received.scale, 2.0f);
  EXPECT_EQ(received.variant, 3);
  EXPECT_EQ(received.param1.AsFloat(), 90.0f);
  EXPECT_EQ(received.param2.AsFloat(), -0.5f);
  ASSERT_NE(holder.running(), nullptr);
  EXPECT_NE(holder.running()->flags & efEffect::kEffectListed, 0u);
  EXPECT_NE(holder.running()->flags & efEffect::kEffectKeepOnFinish, 0u);
  // While the effect runs, its id is no longer pending; it becomes pending again when the effect
  // is stopped.
  EXPECT_EQ(holder.pending_id(), 0);
  // Exactly one position and one scale arrive: the new effect is placed within the same call that
  // started it.
  ASSERT_EQ(log_.positions.size(), 1u);
  EXPECT_EQ(log_.positions[0].z, 3.0f);
  EXPECT_EQ(log_.scales, std::vector<float>{2.0f});

  // The opposite case starts with the switch on. The holder turns it off for its dispatch and must
  // then bring back true, which shows that the earlier value is restored and not simply cleared.
  efEffect::EffectInheritFlag = true;
  effect_t own(kUnlisted, true, 0, 0.0f, 0.0f);
  own.place(seen(255));
  EXPECT_EQ(log_.switch_during_dispatch.back(), false);
  EXPECT_TRUE(efEffect::EffectInheritFlag);
}

TEST_F(EffectHolder, AnEffectListedByItsArmStaysInItsSlotAndIsKept) {
  effect_t holder(kListed, false, 0, 0.0f, 0.0f);
  holder.place(seen(255));
  ASSERT_NE(holder.running(), nullptr);
  // One slot proves that the holder did not list the effect again after its arm had.
  EXPECT_EQ(efEffect::EffectSlotCount(), 1u);
  EXPECT_NE(holder.running()->flags & efEffect::kEffectKeepOnFinish, 0u);
  holder.place(seen(0));
  EXPECT_EQ(log_.alive, 0);
  EXPECT_EQ(efEffect::EffectLayerCount(0), 0);
}

TEST_F(EffectHolder, AClearOfTheListUnderTheHolderIsNotDeletedTwiceAndStartsTheEffectAgain) {
  // Both ways of listing are run, since the clear deletes the effect behind the holder's back in
  // either case.
  for (const std::int32_t id : {kListed, kUnlisted}) {
    SCOPED_TRACE(id);
    // The log is shared by both rounds; without this reset the second round would find the first
    // round's ids in dispatched.
    log_ = {};
    {
      // The inner scope makes the holder's destructor run before the last check of alive, so a
      // second deletion there would show as well.
      effect_t holder(id, false, 0, 0.0f, 0.0f);
      holder.place(seen(255));
      ASSERT_NE(holder.running(), nullptr);
      efEffect::ClearEffects();
      EXPECT_EQ(log_.alive, 0);
      // The holder must notice that its effect is gone; a stale pointer here would be used by the
      // next placement.
      EXPECT_EQ(holder.running(), nullptr);
      holder.place(seen(255));  // no freed effect is moved; the effect starts again
      EXPECT_EQ(log_.dispatched, (std::vector<std::int32_t>{id, id}));
      ASSERT_NE(holder.running(), nullptr);
      EXPECT_NE(holder.running()->flags & efEffect::kEffectListed, 0u);
      efEffect::ClearEffects();
      holder.place(seen(0));  // ends what the clear already deleted
      EXPECT_EQ(log_.alive, 0);
    }
    EXPECT_EQ(log_.alive, 0);
  }
}

// A repeated placement sends nothing. Moving x from 1 to 4 sends a second position but no scale,
// and raising the height from 2 to 5 sends a second scale but no position.
TEST_F(EffectHolder, FollowsOnlyChangesOfPositionAndHeight) {
  effect_t holder(kUnlisted, false, 0, 0.0f, 0.0f);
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
  effect_t holder(kUnlisted, false, 0, 0.0f, 0.0f);
  holder.place(seen(255));
  ASSERT_EQ(log_.alive, 1);
  holder.place(seen(16));
  EXPECT_EQ(log_.alive, 0);
  EXPECT_EQ(holder.running(), nullptr);
  // Stopping puts the id back as pending, and that is what lets alpha 17 start a new effect below.
  EXPECT_EQ(holder.pending_id(), kUnlisted);
  EXPECT_EQ(efEffect::EffectLayerCount(0), 0);
  holder.place(seen(17));
  EXPECT_EQ(log_.dispatched, (std::vector<std::int32_t>{kUnlisted, kUnlisted}));
  EXPECT_EQ(log_.alive, 1);
}

// A first placement at alpha 0 must neither start the effect nor lose its id; the later placement
// then dispatches exactly once.
TEST_F(EffectHolder, PuppetThatStartsInvisibleStillStartsItsEffectLater) {
  effect_t holder(kUnlisted, false, 0, 0.0f, 0.0f);
  holder.place(seen(0));
  holder.place(seen(200));
  EXPECT_EQ(log_.dispatched, std::vector<std::int32_t>{kUnlisted});
}

TEST_F(EffectHolder, IdWithoutAnEffectIsNotRetriedUntilThePuppetWasInvisible) {
  effect_t holder(kNoEffect, false, 0, 0.0f, 0.0f);
  holder.place(seen(255));
  // The failed start cleared the pending id, so a second visible placement has nothing to dispatch
  // and the count stays at 1.
  holder.place(seen(255));
  EXPECT_EQ(log_.dispatched.size(), 1u);
  EXPECT_EQ(holder.running(), nullptr);
  EXPECT_EQ(holder.pending_id(), 0);
  // Becoming invisible restores the id even though no effect was running, so the next visible
  // placement tries once more.
  holder.place(seen(0));
  holder.place(seen(255));
  EXPECT_EQ(log_.dispatched.size(), 2u);
}

TEST_F(EffectHolder, DestroyingTheHolderDestroysItsEffect) {
  {
    effect_t holder(kUnlisted, false, 0, 0.0f, 0.0f);
    holder.place(seen(255));
    ASSERT_EQ(log_.alive, 1);
  }
  EXPECT_EQ(log_.alive, 0);
  EXPECT_EQ(efEffect::EffectLayerCount(0), 0);
  // This holder is never placed, so no effect starts. It has no motions to offer: play reports
  // failure and the length is 0 for a name.
  effect_t holder(kUnlisted, false, 0, 0.0f, 0.0f);
  EXPECT_FALSE(holder.play("ANY", false));
  EXPECT_EQ(holder.motion_length("ANY"), 0.0);
}
