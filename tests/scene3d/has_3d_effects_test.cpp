// The effect list inside the 3D scene node: the groups that advance with the frame, the layers
// drawn between the render passes, the group of effects started meanwhile, and the list emptied
// when the node goes.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "effect/effect_update.h"
#include "model/field/field_render_state.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "scene3d/field_stage_hook.h"
#include "scene3d/has_3d.h"
#include "tests/effect/recording_effect.h"
#include "tests/scene/scene_fakes.h"

namespace {

using effect_test::MakeEffect;
using effect_test::RecordingEffect;
using effect_test::recording_setup_t;
using velkor::core::has_3d_t;

// Records the passes into the effects' log, so passes and effect layers interleave in one list.
class PassLogger : public velkor::render::node_t {
 public:
  explicit PassLogger(effect_test::effect_log_t* log) : log(log) {}
  void render(velkor::render::context_t& context) override { log->push_back("pass " + std::to_string(context.pass)); }
  // The log is borrowed, not owned: it has to outlive every render of this node.
  effect_test::effect_log_t* log;
};

// Elapsed time and frame step get the same number, so a test's result does not depend on which of
// the two the node reads.
velkor::inputter::state_t Frame(double elapsed) {
  velkor::inputter::state_t state;
  state.elapsed = elapsed;
  state.dt = elapsed;
  return state;
}

// Besides the effect list, the tests change two globals, the process stack and the field's render
// state; this fixture puts both back.
class Has3dEffectsTest : public effect_test::EffectListTest {
 protected:
  void TearDown() override {
    // The freeze test leaves addresses of its local CProcess objects in the global stack, so the
    // copy taken at construction has to replace them before another test reads it.
    ProcessStack() = saved_stack_;
    ResetFieldRenderState();
    EffectListTest::TearDown();
  }

  // One effect per layer 0 to 8, each already past its first update so that it draws.
  void ListOneEffectPerLayer() {
    for (int layer = 0; layer <= 8; ++layer) {
      recording_setup_t setup;
      setup.layer = layer;
      MakeEffect("layer " + std::to_string(layer), &log_, setup);
    }
    efEffect::UpdateEffects(0.0);
    log_.clear();
  }

  // The effect list owns the returned effect and deletes it, so callers may use the pointer but
  // must not delete it.
  RecordingEffect* GroupEffect(const std::string& name, uint32_t groups) {
    recording_setup_t setup;
    setup.update_mask = groups;
    return MakeEffect(name, &log_, setup);
  }

  scene_test::ScopedFakes fakes_;
  ProcessStackType saved_stack_ = ProcessStack();
};

TEST_F(Has3dEffectsTest, EachEffectLayerIsDrawnRightAfterItsPassAndTheOverlayAfterTheFrontLayer) {
  ListOneEffectPerLayer();
  has_3d_t node(nullptr);
  auto passes = std::make_shared<PassLogger>(&log_);
  node.renders->insert(passes);
  // Both layer calls write to the log that the passes and effects use, so the one comparison below
  // also fixes where the 2D layers fall: the back layer after pass 1 and effect layer 0, the front
  // layer after pass 7 and before effect layer 8.
  node.render([] {}, [this](has_3d_t::LAYER layer) {
    log_.push_back(layer == has_3d_t::LAYER_BACK ? "back layer" : "front layer");
  });
  // Layers 2 and 5 bring layer 3 along; layers 1, 4 and 7 belong to the field objects' scenes.
  const effect_test::effect_log_t expected = {
      "pass 0",           "pass 1",           "layer 0 drew in 0", "back layer",        "pass 2",
      "pass 3",           "layer 6 drew in 6", "pass 4",           "layer 2 drew in 2", "layer 3 drew in 3",
      "pass 5",           "layer 5 drew in 5", "layer 3 drew in 3", "pass 6",           "pass 7",
      "front layer",      "layer 8 drew in 8",
  };
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(efEffect::EffectDrawMask, efEffect::kEffectAllGroups);
}

// Stage numbers do not follow pass order: stage 14 renders pass 3 while stage 13 renders pass 5.
// Stage 8 draws nothing, and flag 0x20 silences stage 9, which otherwise renders pass 4 with
// layers 2 and 3.
TEST_F(Has3dEffectsTest, TheFieldStagesDrawTheirEffectLayersAfterTheirPasses) {
  ListOneEffectPerLayer();
  struct Case {
    int stage;
    uint32_t pass_flags;
    effect_test::effect_log_t log;
  };
  const Case cases[] = {
      {1, 0, {"pass 1", "layer 0 drew in 0", "back layer"}},
      {6, 0, {"pass 2"}},
      {9, 0, {"pass 4", "layer 2 drew in 2", "layer 3 drew in 3"}},
      {13, 0, {"pass 5", "layer 5 drew in 5", "layer 3 drew in 3"}},
      {14, 0, {"pass 3", "layer 6 drew in 6"}},
      {15, 0, {"pass 6", "pass 7"}},
      {8, 0, {}},
      {9, 0x20, {}},
  };
  auto node = velkor::core::make_implement();
  auto passes = std::make_shared<PassLogger>(&log_);
  node->renders.insert(passes);
  node->layer_draw = [this](has_3d_t::LAYER) { log_.push_back("back layer"); };
  node->load_field(nullptr);
  for (const Case& c : cases) {
    // Each case starts with an empty log, so a stage that draws nothing is seen as an empty list
    // and not as leftovers from the stage before.
    log_.clear();
    velkor::core::field_stage_hook(c.stage, c.pass_flags, nullptr);
    EXPECT_EQ(log_, c.log) << "stage " << c.stage << ", flags " << c.pass_flags;
  }
}

TEST_F(Has3dEffectsTest, EffectsStartedWhileRenderingJoinTheAttachedGroup) {
  recording_setup_t setup;
  setup.layer = 8;
  RecordingEffect* overlay = MakeEffect("overlay", &log_, setup);
  // A zero-length update is enough to get the overlay past its first update; without it the effect
  // would not draw and on_draw would not run.
  efEffect::UpdateEffects(0.0);
  RecordingEffect* started = nullptr;
  overlay->on_draw = [&] {
    if (started == nullptr) started = MakeEffect("started", &log_);
  };
  has_3d_t node(nullptr);
  node.render([] {}, [](has_3d_t::LAYER) {});
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->updateMask, efEffect::kEffectAttachedGroup);
  EXPECT_FALSE(efEffect::EffectInheritFlag);
}

// Which groups move by the frame's time, what group an effect started by the first update joins,
// and that the effect settings come back afterwards.
TEST_F(Has3dEffectsTest, TheFreezeTokenAndTheScenarioPlayerNarrowTheGroupsThatAdvance) {
  struct Case {
    const char* name;
    bool frozen;
    const char* top;  // the process above the mode, if any
    double base, attached, scenario;
    // The group the started effect ends up in, though it asks for the base group in each case.
    uint32_t started_group;
  };
  // "Script" and "Menu" stand at the same place in the stack, so the process name alone decides
  // that the scenario group stops.
  const Case cases[] = {
      {"plain", false, nullptr, 0.5, 0.5, 0.5, efEffect::kEffectBaseGroup},
      {"frozen", true, nullptr, 0.0, 0.5, 0.0, efEffect::kEffectAttachedGroup},
      {"scenario on top", false, "Script", 0.5, 0.5, 0.0, efEffect::kEffectAttachedGroup},
      {"another process on top", false, "Menu", 0.5, 0.5, 0.5, efEffect::kEffectBaseGroup},
      {"frozen under the scenario", true, "Script", 0.0, 0.5, 0.0, efEffect::kEffectAttachedGroup},
  };
  for (const Case& c : cases) {
    efEffect::ClearEffects();
    RecordingEffect* base = GroupEffect("base", efEffect::kEffectBaseGroup);
    RecordingEffect* attached = GroupEffect("attached", efEffect::kEffectAttachedGroup);
    RecordingEffect* scenario = GroupEffect("scenario", efEffect::kEffectScenarioGroup);
    efEffect::UpdateEffects(0.0);
    RecordingEffect* started = nullptr;
    // A frozen group is still updated, with a step of 0: this function runs in the frozen cases
    // too, or the check that started is set would fail there.
    base->on_update = [&](RecordingEffect&) {
      if (started == nullptr) started = GroupEffect("started", efEffect::kEffectBaseGroup);
    };

    auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    CProcess mode("Battle");
    CProcess top(c.top != nullptr ? c.top : "unused");
    core->process = &mode;
    ProcessStack() = {&mode};
    if (c.top != nullptr) ProcessStack().push_back(&top);
    auto node = velkor::core::make_implement();
    node->core = core.get();
    // Declared outside the if because the node does not keep the token alive: freezing lasts as
    // long as someone else owns it.
    std::shared_ptr<void> token;
    if (c.frozen) {
      token = std::make_shared<int>(0);
      node->freeze_token = token;
    }
    // Set after the update above, so the comparison after the advance is with the value in force
    // when it began.
    efEffect::EffectUpdateMask = 0x80000007u;

    node->advance(Frame(0.5));
    EXPECT_EQ(base->updates.back(), c.base) << c.name;
    EXPECT_EQ(attached->updates.back(), c.attached) << c.name;
    EXPECT_EQ(scenario->updates.back(), c.scenario) << c.name;
    ASSERT_NE(started, nullptr) << c.name;
    EXPECT_EQ(started->updateMask, c.started_group) << c.name;
    EXPECT_EQ(efEffect::EffectUpdateMask, 0x80000007u) << c.name;
    EXPECT_FALSE(efEffect::EffectInheritFlag) << c.name;
    // The node goes while the core and the processes it was given are still alive.
    node.reset();
  }
}

TEST_F(Has3dEffectsTest, TheEffectsAdvanceUnfrozenAgainOnceTheTokenIsDropped) {
  RecordingEffect* base = GroupEffect("base", efEffect::kEffectBaseGroup);
  efEffect::UpdateEffects(0.0);
  auto node = velkor::core::make_implement();
  auto token = std::make_shared<int>(0);
  node->freeze_token = token;
  node->advance(Frame(0.25));
  token.reset();
  node->advance(Frame(0.25));
  // The three entries are the initial update, the frozen frame, which counts as 0, and the frame
  // after the drop with its full 0.25.
  EXPECT_EQ(base->updates, (std::vector<double>{0.0, 0.0, 0.25}));
}

TEST_F(Has3dEffectsTest, TheSettingsComeBackWhenAnEffectThrowsDuringAFrozenAdvance) {
  // The effect is in the attached group, which keeps moving while frozen, so the throw comes in
  // the middle of an advance with narrowed settings.
  RecordingEffect* base = GroupEffect("base", efEffect::kEffectAttachedGroup);
  efEffect::UpdateEffects(0.0);
  base->on_update = [](RecordingEffect&) { throw std::runtime_error("effect failed"); };
  auto node = velkor::core::make_implement();
  auto token = std::make_shared<int>(0);
  node->freeze_token = token;
  EXPECT_THROW(node->advance(Frame(0.25)), std::runtime_error);
  EXPECT_EQ(efEffect::EffectUpdateMask, efEffect::kEffectAllGroups);
  base->on_update = nullptr;
}

TEST_F(Has3dEffectsTest, TheNodeGoingDeletesEveryListedEffect) {
  MakeEffect("first", &log_);
  recording_setup_t overlay;
  overlay.layer = 8;
  MakeEffect("overlay", &log_, overlay);
  auto node = std::make_unique<has_3d_t>(nullptr);
  EXPECT_TRUE(log_.empty());
  node.reset();
  EXPECT_EQ(log_, (effect_test::effect_log_t{"first deleted", "overlay deleted"}));
  EXPECT_EQ(efEffect::EffectSlotCount(), 0u);
}

}  // namespace
