#pragma once
// The device states a layer's first pass draws with, set for the pass and put back after it.
// A state whose value cannot be read is neither set nor put back.
#include <array>
#include <cstddef>

#include "device/graphics/drawing/d3d_state_guards.h"

namespace efEffect {

class effect_layer_states_t {
 public:
  static constexpr size_t kMostRenderStates = 6;

  explicit effect_layer_states_t(int layer);
  ~effect_layer_states_t();
  effect_layer_states_t(const effect_layer_states_t&) = delete;
  effect_layer_states_t& operator=(const effect_layer_states_t&) = delete;

 private:
  std::array<SavedRenderState, kMostRenderStates> render_{};
  size_t render_count_ = 0;
  SavedTextureStageState stage_;
};

}  // namespace efEffect
