// The passes of each effect layer, what keeps an effect from drawing, and the layers that touch
// nothing because they have nothing to draw (no device here: the state guards read nothing).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "effect/effect_draw.h"
#include "effect/effect_update.h"
#include "tests/effect/recording_effect.h"

namespace {

using namespace efEffect;
using effect_test::EffectListTest;
using effect_test::MakeEffect;
using effect_test::RecordingEffect;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

}  // namespace

// Each case lists "shared" in layer 3, "x" in the layer under test and "other" in a layer that
// must stay silent, then compares the whole log. Layers 1 and 4 call the same effect twice, layers
// 2 and 5 draw their own effects and then layer 3, and in layer 3 "shared" comes first because it
// was listed first.
TEST_F(EffectListTest, EachLayerDrawsItsPassesInOrder) {
  struct Case {
    int layer;
    std::vector<std::string> draws;
  };
  const Case cases[] = {
      {0, {"x drew in 0"}},
      {1, {"x drew in 1", "x drew in 1"}},
      {2, {"x drew in 2", "shared drew in 3"}},
      {3, {"shared drew in 3", "x drew in 3"}},
      {4, {"x drew in 4", "x drew in 4"}},
      {5, {"x drew in 5", "shared drew in 3"}},
      {6, {"x drew in 6"}},
      {7, {"x drew in 7"}},
      {8, {"x drew in 8"}},
      {16, {"x drew in 16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    effect_test::ResetEffectEngine();
    MakeEffect("shared", &log_, {.layer = 3});
    MakeEffect("x", &log_, {.layer = c.layer});
    // Layer 6 holds the bystander unless layer 6 is the one tested, where 7 takes over, so a line
    // from "other" can only mean that the wrong layer drew.
    MakeEffect("other", &log_, {.layer = c.layer == 6 ? 7 : 6});
    // An effect draws only once it has been updated, and a frame of zero time is enough for that.
    // The log is cleared afterwards because the update writes to it too.
    UpdateEffects(0.0);
    log_.clear();
    EXPECT_TRUE(DrawEffects(c.layer, kEffectAllGroups));
    EXPECT_THAT(log_, ElementsAreArray(c.draws));
    // Layers 2 and 5 also draw layer 3, yet the global still names the layer asked for when the
    // call returns.
    EXPECT_EQ(EffectDrawLayer, c.layer);
  }
}

TEST_F(EffectListTest, OnlyUpdatedEffectsPastTheirDelayInTheDrawnGroupsDraw) {
  struct Case {
    const char* name;
    void (*change)(RecordingEffect&);
    bool drawn;
  };
  const Case cases[] = {
      {"updated", [](RecordingEffect&) {}, true},
      {"never updated", [](RecordingEffect& e) { e.flags &= ~kEffectUpdated; }, false},
      {"in its start delay", [](RecordingEffect& e) { e.elapsed = -0.01; }, false},
      {"outside the drawn groups", [](RecordingEffect& e) { e.drawMask = kEffectScenarioGroup; }, false},
      {"in the group drawn", [](RecordingEffect& e) { e.drawMask = kEffectAttachedGroup | 8; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effect_test::ResetEffectEngine();
    RecordingEffect* effect = MakeEffect("e", &log_, {.layer = 6, .draw_mask = kEffectAttachedGroup});
    UpdateEffects(0.0);
    // The change comes after the update, which would otherwise set the flag again or move the
    // elapsed time.
    c.change(*effect);
    log_.clear();
    // One shared bit between the effect's draw mask and the drawn groups is enough, so the
    // attached group joined with 8 still draws. Layer 6 has a single pass, so a drawn effect logs
    // exactly one line.
    DrawEffects(6, kEffectAttachedGroup);
    EXPECT_EQ(log_.size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(EffectListTest, ALayerWithNothingToDrawTouchesNothing) {
  int refreshes = 0;
  int stale_marks = 0;
  set_effect_view_hooks({.refresh_billboard_view = [&] { ++refreshes; },
                         .mark_billboard_view_stale = [&] { ++stale_marks; }});
  // No layer drawn here has the number 11, so finding it unchanged later proves that the empty
  // layers returned before setting the global.
  EffectDrawLayer = 11;
  DrawEffects(5, kEffectAllGroups);
  DrawEffects(0, kEffectAllGroups);
  MakeEffect("shared", &log_, {.layer = 3});
  UpdateEffects(0.0);
  log_.clear();
  // The only effect is in layer 3, which layer 4 does not borrow, so this call has nothing to draw
  // either.
  DrawEffects(4, kEffectAllGroups);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(EffectDrawLayer, 11);

  // Layer 2 still draws the shared layer 3 when it has nothing of its own.
  DrawEffects(2, kEffectAllGroups);
  EXPECT_THAT(log_, ElementsAre("shared drew in 3"));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(stale_marks, 1);
  log_.clear();
  // These lie just outside layers 0 to 16, and must draw nothing, not even the shared layer 3.
  DrawEffects(-1, kEffectAllGroups);
  DrawEffects(17, kEffectAllGroups);
  EXPECT_THAT(log_, IsEmpty());
}

TEST_F(EffectListTest, AnEffectDeletedWhileALayerDrawsIsSkipped) {
  RecordingEffect* first = MakeEffect("first", &log_, {.layer = 1});
  RecordingEffect* second = MakeEffect("second", &log_, {.layer = 1});
  UpdateEffects(0.0);
  // Layer 1 walks its effects twice. The first pass reaches "first", which deletes "second" before
  // the walk gets to it, so neither pass may call "second".
  first->on_draw = [&] {
    if (second != nullptr) delete second;
    // The callback runs again in the second pass, and the null pointer keeps it from deleting the
    // same effect twice.
    second = nullptr;
  };
  log_.clear();
  DrawEffects(1, kEffectAllGroups);
  EXPECT_THAT(log_, ElementsAre("first drew in 1", "second deleted", "first drew in 1"));
}
