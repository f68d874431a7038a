#pragma once
// An effect that writes what the list does with it into a shared log, and a fixture that starts
// and ends every test with an empty effect list and the effect globals at their start values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "effect/effect_view_hooks.h"
#include "effect/model/billboard_camera.h"
#include "effect/model/shatter_shard.h"
#include "effect/resources/billboard_view.h"

namespace effect_test {

using effect_log_t = std::vector<std::string>;

struct recording_setup_t {
  int layer = 1;
  int kind = efEffect::kRegisterInsert;
  double elapsed = 0.0;
  uint32_t update_mask = efEffect::kEffectBaseGroup;
  uint32_t draw_mask = efEffect::kEffectBaseGroup;
};

class RecordingEffect : public efEffect::CEffect {
 public:
  RecordingEffect(std::string name, effect_log_t* log, const recording_setup_t& setup = {})
      : CEffect(setup.layer, setup.update_mask, setup.draw_mask, setup.elapsed, setup.kind),
        name_(std::move(name)),
        log_(log) {}
  ~RecordingEffect() override { log_->push_back(name_ + " deleted"); }

  bool Update(double dt) override {
    updates.push_back(dt);
    log_->push_back(name_ + " updated");
    if (on_update) on_update(*this);
    return alive;
  }
  bool Draw() override {
    log_->push_back(name_ + " drew in " + std::to_string(efEffect::EffectDrawLayer));
    if (on_draw) on_draw();
    return true;
  }

  std::vector<double> updates;  // the dt of every Update
  bool alive = true;            // what Update answers
  std::function<void(RecordingEffect&)> on_update;
  std::function<void()> on_draw;

 private:
  std::string name_;
  effect_log_t* log_;
};

// The effect list owns what this makes when the kind lists it.
inline RecordingEffect* MakeEffect(std::string name, effect_log_t* log,
                                   const recording_setup_t& setup = {}) {
  return new RecordingEffect(std::move(name), log, setup);
}

inline void ResetEffectEngine() {
  efEffect::set_effect_view_hooks({});
  // Registering the effect library installs the triangle maker; a test starts without it.
  efEffect::set_shatter_shard_maker({});
  efEffect::set_billboard_camera_direction_source({});
  efEffect::ClearEffects();
  efEffect::EffectFrameTime = 0.0;
  efEffect::EffectUpdateMask = efEffect::kEffectAllGroups;
  efEffect::EffectDrawLayer = 16;
  efEffect::EffectDrawMask = efEffect::kEffectAllGroups;
  efEffect::EffectInheritFlag = false;
  // The camera a drawn frame left behind would turn the next test's camera-facing effects.
  GetBillboardView() = SBillboardView{};
}

class EffectListTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEffectEngine(); }
  void TearDown() override { ResetEffectEngine(); }

  effect_log_t log_;
};

}  // namespace effect_test
