// Updating the effect list: start delays, the first update's zero step, masked groups, what an
// update may do to the list while it is walked, and how finished effects leave it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "effect/effect_update.h"
#include "tests/effect/recording_effect.h"

namespace {

using namespace efEffect;
using effect_test::EffectListTest;
using effect_test::MakeEffect;
using effect_test::RecordingEffect;
using ::testing::ElementsAre;

}  // namespace

// The first frame's 0.25 is not counted, so the elapsed time is 0.25 + 0.5 = 0.75. The global
// frame time is back at zero once the pass is over.
TEST_F(EffectListTest, TheFirstUpdateGetsZeroAndLaterOnesTheFrameTime) {
  RecordingEffect* effect = MakeEffect("a", &log_);
  UpdateEffects(0.25);
  EXPECT_TRUE(effect->flags & kEffectUpdated);
  UpdateEffects(0.25);
  UpdateEffects(0.5);
  EXPECT_THAT(effect->updates, ElementsAre(0.0, 0.25, 0.5));
  EXPECT_DOUBLE_EQ(effect->elapsed, 0.75);
  EXPECT_EQ(EffectFrameTime, 0.0);
}

// In the fourth frame 0.1 s of delay remains and 0.25 s passes. The 0.15 s left over is dropped,
// because an effect's first update gets zero. Once it runs, a masked frame still calls Update, but
// with no time.
TEST_F(EffectListTest, AStartDelayRunsDownOnlyInFramesOfTheEffectsGroups) {
  struct Frame {
    uint32_t update_mask;
    double dt;
    size_t updates;  // Update calls so far
    double elapsed;  // afterwards
  };
  const Frame frames[] = {
      {kEffectAllGroups, 0.2, 0, -0.3},
      {kEffectAttachedGroup, 0.2, 0, -0.3},  // masked out: the delay stands still
      {kEffectAllGroups, 0.2, 0, -0.1},
      {kEffectAllGroups, 0.25, 1, 0.0},      // ends the delay: Update(0), elapsed 0
      {kEffectAllGroups, 0.1, 2, 0.1},
      {kEffectAttachedGroup, 0.1, 3, 0.1},   // masked out once running: Update(0)
  };
  RecordingEffect* effect = MakeEffect("a", &log_, {.elapsed = -0.5});
  for (const Frame& f : frames) {
    EffectUpdateMask = f.update_mask;
    UpdateEffects(f.dt);
    ASSERT_EQ(effect->updates.size(), f.updates);
    // Steps such as 0.2 are not exact in binary, so the sums are compared with a small tolerance.
    EXPECT_NEAR(effect->elapsed, f.elapsed, 1e-12);
  }
  EXPECT_THAT(effect->updates, ElementsAre(0.0, 0.1, 0.0));
}

// The effect has already been updated, so the rule of a zero first step no longer applies. When
// its new delay of 0.1 s ends inside a frame of 0.25 s, it receives the remaining 0.15 s.
TEST_F(EffectListTest, AKeptEffectListedAgainWithADelayGetsTheRestOfTheFrame) {
  RecordingEffect* effect = MakeEffect("a", &log_);
  effect->flags |= kEffectKeepOnFinish;
  effect->alive = false;
  UpdateEffects(0.0);
  // Finishing took the effect off the list without deleting it, so the test owns it from here.
  std::unique_ptr<RecordingEffect> owned(effect);
  ASSERT_FALSE(effect->flags & kEffectListed);
  ASSERT_TRUE(effect->flags & kEffectUpdated);

  effect->alive = true;
  effect->elapsed = -0.1;
  effect->Register(kRegisterInsert);
  UpdateEffects(0.25);
  ASSERT_EQ(effect->updates.size(), 2u);
  EXPECT_DOUBLE_EQ(effect->updates[1], 0.15);
  EXPECT_DOUBLE_EQ(effect->elapsed, 0.15);
  effect->Unregister();
}

TEST_F(EffectListTest, FinishedEffectsAreDeletedUnlessKeptOnFinish) {
  RecordingEffect* done = MakeEffect("done", &log_);
  RecordingEffect* kept = MakeEffect("kept", &log_);
  done->alive = false;
  kept->alive = false;
  kept->flags |= kEffectKeepOnFinish;
  UpdateEffects(0.1);
  std::unique_ptr<RecordingEffect> owned(kept);
  // A finished effect is deleted right after its own update, before the next slot is visited.
  EXPECT_THAT(log_, ElementsAre("done updated", "done deleted", "kept updated"));
  EXPECT_THAT(FreeEffectSlots(), ElementsAre(0, 1));
  // Only the listed flag is removed. The updated flag stays, which matters if the effect is listed
  // again.
  EXPECT_EQ(kept->flags, kEffectKeepOnFinish | kEffectUpdated);
  EXPECT_EQ(EffectLayerCount(1), 0);
}

TEST_F(EffectListTest, UpdatesThatChangeTheListAreFollowedSlotBySlot) {
  // Slots: [a, b, free, d]. a deletes b, lists e at the end and x and f into the freed slots
  // above it: b never updates, x and f update in this pass, e only in the next frame.
  RecordingEffect* a = MakeEffect("a", &log_);
  RecordingEffect* b = MakeEffect("b", &log_);
  delete MakeEffect("gap", &log_);
  // A plain insert would take the gap in slot 2, which "f" needs later.
  MakeEffect("d", &log_, {.kind = kRegisterAppend});
  RecordingEffect* f = nullptr;
  a->on_update = [&](RecordingEffect& self) {
    // The current step is already recorded when the callback runs, so a size of 1 means the first
    // update. Later updates must not repeat the changes, since "b" is gone by then.
    if (self.updates.size() != 1) return;
    delete b;
    MakeEffect("e", &log_, {.kind = kRegisterAppend});  // the end: slot 4
    MakeEffect("x", &log_);                              // slot 1, freed last
    f = MakeEffect("f", &log_);                          // slot 2
  };
  log_.clear();
  // Slots are read as the walk reaches them, so refilled slots 1 and 2 are updated, but slot 4
  // lies beyond the end the list had when the pass began.
  UpdateEffects(0.1);
  EXPECT_THAT(log_, ElementsAre("a updated", "b deleted", "x updated", "f updated", "d updated"));
  log_.clear();
  UpdateEffects(0.1);
  EXPECT_THAT(log_, ElementsAre("a updated", "x updated", "f updated", "d updated", "e updated"));
  EXPECT_THAT(f->updates, ElementsAre(0.0, 0.1));
}

TEST_F(EffectListTest, AnEffectMayDeleteItselfThroughTheListByFinishing) {
  RecordingEffect* a = MakeEffect("a", &log_);
  // The effect stays alive in its first update and finishes in its second. The list then deletes
  // it, so the pointer must not be used after that frame.
  a->on_update = [](RecordingEffect& self) { self.alive = self.updates.size() < 2; };
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  EXPECT_THAT(log_, ElementsAre("a updated", "a updated", "a deleted"));
}

// While an attached effect updates, the inherit flag is on and the global volume is the effect's
// own. The child therefore gets the attached group in place of the base group it asked for, and
// volume 60 in place of 90.
TEST_F(EffectListTest, EffectsMadeInsideAnAttachedUpdateJoinItsGroupAndTakeItsVolume) {
  RecordingEffect* parent = MakeEffect("parent", &log_, {.update_mask = kEffectAttachedGroup});
  parent->volume = 60;
  RecordingEffect* child = nullptr;
  bool inherit_inside = false;
  int volume_inside = 0;
  parent->on_update = [&](RecordingEffect&) {
    inherit_inside = EffectInheritFlag;
    volume_inside = EffectVolume;
    // The callback can run in more than one frame, so the check limits it to one child.
    if (child == nullptr) child = MakeEffect("child", &log_, {.update_mask = kEffectBaseGroup});
  };
  // Both globals are set before the pass to show how they differ afterwards: the volume returns to
  // 90, while the flag ends up false although it was true.
  EffectInheritFlag = true;
  EffectVolume = 90;
  UpdateEffects(0.1);
  EXPECT_TRUE(inherit_inside);
  EXPECT_EQ(volume_inside, 60);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->updateMask, kEffectAttachedGroup);
  EXPECT_EQ(child->volume, 60);
  EXPECT_FALSE(EffectInheritFlag) << "cleared after the update, not restored";
  EXPECT_EQ(EffectVolume, 90);
}

// The zero frame marks "fresh" as updated, which is what lets an effect draw. A delay needs real
// time to run down, so "waiting" gets no update and no mark.
TEST_F(EffectListTest, AZeroFrameGivesNewEffectsTheirFirstUpdateButLeavesDelaysWaiting) {
  RecordingEffect* fresh = MakeEffect("fresh", &log_);
  RecordingEffect* waiting = MakeEffect("waiting", &log_, {.elapsed = -0.2});
  UpdateEffects(0.0);
  EXPECT_THAT(fresh->updates, ElementsAre(0.0));
  EXPECT_TRUE(fresh->flags & kEffectUpdated);
  EXPECT_TRUE(waiting->updates.empty());
  EXPECT_FALSE(waiting->flags & kEffectUpdated);
}

TEST_F(EffectListTest, TheEffectCameraAdvancesBeforeAnyEffect) {
  std::vector<double> camera_steps;
  // The hook receives the plain frame time, even when it is zero. It writes to the same log as the
  // effects, so the order of the two can be checked in each frame.
  set_effect_view_hooks({.advance_camera = [&](double dt) {
    camera_steps.push_back(dt);
    log_.push_back("camera");
  }});
  MakeEffect("a", &log_);
  UpdateEffects(0.0);
  UpdateEffects(0.125);
  EXPECT_THAT(camera_steps, ElementsAre(0.0, 0.125));
  EXPECT_THAT(log_, ElementsAre("camera", "a updated", "camera", "a updated"));
}

// A null pointer counts as an effect that is not running, so the answer is false and nothing is
// dereferenced.
TEST_F(EffectListTest, UpdatingANullEffectAnswersFalse) { EXPECT_FALSE(UpdateEffect(nullptr)); }
