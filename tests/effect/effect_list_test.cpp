// The effect list: where each register kind puts an effect, the reuse of freed slots, and the
// bookkeeping that ClearEffects undoes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/effect/recording_effect.h"

namespace {

using namespace efEffect;
using effect_test::EffectListTest;
using effect_test::MakeEffect;
using effect_test::recording_setup_t;
using effect_test::RecordingEffect;
using ::testing::ElementsAre;

// Every listed effect sits in its own slot, every free index names a null slot, and the layer
// counts match.
void ExpectListConsistent() {
  // The tally is built from the slots themselves, so it checks the separately kept layer counts
  // instead of repeating them.
  int counts[kEffectLayerCount] = {};
  size_t occupied = 0;
  for (size_t i = 0; i < EffectSlotCount(); ++i) {
    if (CEffect* effect = EffectSlot(i)) {
      // The stored index has to follow the effect when a push to the front shifts the slots.
      EXPECT_EQ(effect->listIndex, static_cast<int>(i));
      EXPECT_TRUE(effect->flags & kEffectListed);
      ++counts[effect->layer];
      ++occupied;
    }
  }
  for (int32_t index : FreeEffectSlots()) EXPECT_EQ(EffectSlot(static_cast<size_t>(index)), nullptr);
  // Together with the null check above, this catches an empty slot missing from the free list or
  // an index listed twice. With 4 slots and 1 free index, 3 must be occupied.
  EXPECT_EQ(occupied, EffectSlotCount() - FreeEffectSlots().size());
  for (int layer = 0; layer < kEffectLayerCount; ++layer) EXPECT_EQ(EffectLayerCount(layer), counts[layer]) << layer;
}

}  // namespace

// The free list works as a stack: freeing 0 and then 1 leaves [0, 1], so "d" takes 1 from its end
// and "e" takes 0. With no free slot left, "f" goes to a new slot 3 at the end.
TEST_F(EffectListTest, FreedSlotsAreReusedMostRecentlyFreedFirst) {
  RecordingEffect* a = MakeEffect("a", &log_);
  RecordingEffect* b = MakeEffect("b", &log_);
  MakeEffect("c", &log_);
  ASSERT_EQ(a->listIndex, 0);
  ASSERT_EQ(b->listIndex, 1);
  delete a;
  delete b;
  EXPECT_THAT(FreeEffectSlots(), ElementsAre(0, 1));
  EXPECT_EQ(MakeEffect("d", &log_)->listIndex, 1);
  EXPECT_EQ(MakeEffect("e", &log_)->listIndex, 0);
  EXPECT_EQ(MakeEffect("f", &log_)->listIndex, 3);
  EXPECT_EQ(EffectSlotCount(), 4u);
  ExpectListConsistent();
}

// Insert fills the free slot 1, front pushes in at 0 and append adds slot 3 although a slot is
// free. The two overlay kinds act like front and append for layers 1 and 2, and like a plain
// insert for the other layers tried. Kinds outside the known range leave the effect unlisted.
TEST_F(EffectListTest, EachRegisterKindPlacesTheEffectAsItsTableSays) {
  struct Case {
    int kind;
    int layer;
    int slot;  // -1: not listed
  };
  // Before each case: slots [x, free, y], the free slot freed last.
  const Case cases[] = {
      {kRegisterInsert, 5, 1},        {kRegisterFront, 5, 0},   {kRegisterAppend, 5, 3},
      {kRegisterFrontOnOverlay, 1, 0}, {kRegisterFrontOnOverlay, 2, 0}, {kRegisterFrontOnOverlay, 3, 1},
      {kRegisterAppendOnOverlay, 1, 3}, {kRegisterAppendOnOverlay, 2, 3}, {kRegisterAppendOnOverlay, 0, 1},
      {0, 5, -1},                     {6, 5, -1},               {-1, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " layer " << c.layer);
    effect_test::ResetEffectEngine();
    RecordingEffect* x = MakeEffect("x", &log_);
    delete MakeEffect("gap", &log_);
    // Appending keeps "y" out of the gap at slot 1, which has to stay free for the case to mean
    // anything.
    RecordingEffect* y = MakeEffect("y", &log_, {.layer = 3, .kind = kRegisterAppend});
    ASSERT_EQ(y->listIndex, 2);
    std::unique_ptr<RecordingEffect> unlisted;
    RecordingEffect* effect = MakeEffect("new", &log_, {.layer = c.layer, .kind = c.kind});
    // The list does not own an effect it never took, so the test must delete it.
    if (c.slot < 0) unlisted.reset(effect);
    EXPECT_EQ(effect->listIndex, c.slot);
    EXPECT_EQ((effect->flags & kEffectListed) != 0, c.slot >= 0);
    if (c.slot == 0) {
      // Pushing to the front moves every effect and every free index up one place.
      EXPECT_EQ(x->listIndex, 1);
      EXPECT_EQ(y->listIndex, 3);
      EXPECT_THAT(FreeEffectSlots(), ElementsAre(2));
    }
    ExpectListConsistent();
  }
}

TEST_F(EffectListTest, RegisteringTwiceOrUnregisteringAnUnlistedEffectChangesNothing) {
  RecordingEffect* effect = MakeEffect("a", &log_, {.layer = 4});
  // If the second registration counted, the effect would also fill slot 1 and layer 4 would hold
  // two.
  effect->Register(kRegisterAppend);
  EXPECT_EQ(EffectSlotCount(), 1u);
  EXPECT_EQ(EffectLayerCount(4), 1);
  effect->Unregister();
  // A repeated unregister must not lower the layer count below zero or put index 0 on the free
  // list twice.
  effect->Unregister();
  EXPECT_EQ(EffectLayerCount(4), 0);
  EXPECT_THAT(FreeEffectSlots(), ElementsAre(0));
  // Unregistering takes the effect out without deleting it, so ownership passes to the test.
  std::unique_ptr<RecordingEffect> owned(effect);
  ExpectListConsistent();
}

TEST_F(EffectListTest, InheritingEffectsJoinTheAttachedGroupUnlessTheyJoinEveryGroup) {
  // While the flag is set, a new effect's own update mask is replaced by the attached group,
  // whether it was 1 or the scenario group. Only the mask for all groups is kept as given.
  EffectInheritFlag = true;
  EffectVolume = 40;
  EXPECT_EQ(MakeEffect("a", &log_, {.update_mask = 1})->updateMask, kEffectAttachedGroup);
  EXPECT_EQ(MakeEffect("b", &log_, {.update_mask = kEffectScenarioGroup})->updateMask, kEffectAttachedGroup);
  EXPECT_EQ(MakeEffect("c", &log_, {.update_mask = kEffectAllGroups})->updateMask, kEffectAllGroups);
  EffectInheritFlag = false;
  RecordingEffect* plain = MakeEffect("d", &log_, {.update_mask = 5});
  EXPECT_EQ(plain->updateMask, 5u);
  // The volume is copied from the global when the effect is made.
  EXPECT_EQ(plain->volume, 40);
}

TEST_F(EffectListTest, ClearEffectsDeletesTheListedInSlotOrderAndLeavesOthersAlone) {
  int resets = 0;
  set_effect_view_hooks({.reset_view = [&] { ++resets; }});
  MakeEffect("a", &log_, {.layer = 2});
  RecordingEffect* b = MakeEffect("b", &log_, {.layer = 16});
  MakeEffect("c", &log_, {.layer = 0});
  std::unique_ptr<RecordingEffect> kept(MakeEffect("kept", &log_, {.kind = 0}));
  delete b;
  // This takes slot 1, freed by "b", so "d" is deleted before the older "c" in slot 2: the order
  // follows slots, not age or layer.
  MakeEffect("d", &log_);
  // A destructor that lists a new effect at the end: it is deleted too.
  struct Spawning : RecordingEffect {
    Spawning(effect_test::effect_log_t* log) : RecordingEffect("spawning", log), log(log) {}
    // Appending puts the new effect behind the one being deleted, so the clear has to go on past
    // the end it had when it started.
    ~Spawning() override { MakeEffect("late", log, {.kind = kRegisterAppend}); }
    effect_test::effect_log_t* log;
  };
  new Spawning(&log_);
  log_.clear();
  // Any value other than 100 would do, so that the reset to 100 can be seen.
  EffectVolume = 7;

  ClearEffects();
  EXPECT_THAT(log_, ElementsAre("a deleted", "d deleted", "c deleted", "spawning deleted",
                                "late deleted"));
  EXPECT_EQ(EffectSlotCount(), 0u);
  EXPECT_TRUE(FreeEffectSlots().empty());
  for (int layer = 0; layer < kEffectLayerCount; ++layer) EXPECT_EQ(EffectLayerCount(layer), 0);
  EXPECT_EQ(EffectVolume, 100);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(kept->listIndex, -1);
}

TEST_F(EffectListTest, ClearingAnEmptyListLeavesEveryCountZeroAndTheVolumeAtAHundred) {
  // Zero would silence later sounds, so even a clear with nothing to delete has to restore the
  // volume.
  EffectVolume = 0;
  ClearEffects();
  for (int layer = 0; layer < kEffectLayerCount; ++layer) EXPECT_EQ(EffectLayerCount(layer), 0);
  EXPECT_EQ(EffectVolume, 100);
}
