#pragma once
// The effect camera and the billboard view that the effect list drives belong to the field
// layer, which installs them here; until it does, every member is empty and nothing happens.
#include <functional>

namespace efEffect {

struct effect_view_hooks_t {
  // First step of every UpdateEffects: advance the effect camera by dt and apply it.
  std::function<void(double dt)> advance_camera = {};
  // Around each layer draw: refresh the billboard view before, mark it stale after.
  std::function<void()> refresh_billboard_view = {};
  std::function<void()> mark_billboard_view_stale = {};
  // ClearEffects: release the billboard view's texture and reset the effect camera.
  std::function<void()> reset_view = {};
};

void set_effect_view_hooks(effect_view_hooks_t hooks);
const effect_view_hooks_t& effect_view_hooks();

}  // namespace efEffect
