#pragma once
// The guards around whole kinds of drawing: 2D screen drawing, 3D scene drawing and pictures
// drawn with inverted colours. Each saves what it changes and restores it in reverse order.
#include <array>
#include <cstddef>
#include <optional>

#include "device/graphics/drawing/graphic_state_guards.h"
#include "platform/gfx/d3d9/d3d9_types.h"

namespace velkor::graphic {

// What a guard saved, in order, held in place: a guard runs around every 2D and 3D draw of a
// frame and must not allocate.
template <class Record, std::size_t Capacity>
class saved_states_t {
 public:
  static constexpr std::size_t capacity = Capacity;
  void push_back(const Record& record) { records_[size_++] = record; }
  // Writes the records back, last first, and forgets them.
  void restore_reversed() {
    while (size_ > 0) restore(records_[--size_]);
  }

 private:
  std::array<Record, Capacity> records_{};
  std::size_t size_ = 0;
};

class screen_state_guard_t {
 public:
  screen_state_guard_t();
  ~screen_state_guard_t();
  screen_state_guard_t(const screen_state_guard_t&) = delete;
  screen_state_guard_t& operator=(const screen_state_guard_t&) = delete;

 private:
  fvf_guard_t fvf_;
  texture_guard_t texture_;
  stream_source_guard_t stream_;
  index_guard_t indices_;
  saved_states_t<SavedRenderState, 13> renderStates_;
  saved_states_t<SavedSamplerState, 20> samplerStates_;
  std::optional<blend_guard_t> blend_;
};

class scene_state_guard_t {
 public:
  scene_state_guard_t();
  ~scene_state_guard_t();
  scene_state_guard_t(const scene_state_guard_t&) = delete;
  scene_state_guard_t& operator=(const scene_state_guard_t&) = delete;

 private:
  texture_guard_t texture_;
  stream_source_guard_t stream_;
  index_guard_t indices_;
  saved_states_t<SavedRenderState, 20> renderStates_;
  saved_states_t<SavedSamplerState, 12> samplerStates_;
  std::optional<blend_guard_t> blend_;
  D3DLIGHT9 light_{};
  int32_t lightEnabled_ = 0;
  bool lightSaved_ = false;
  bool lightEnableSaved_ = false;
};

// Stage 0 draws (1 - texture colour) with the texture's alpha, stage 1 modulates with the
// diffuse colour, and shaders are off for the scope.
class stage_state_guard_t {
 public:
  stage_state_guard_t();
  ~stage_state_guard_t();
  stage_state_guard_t(const stage_state_guard_t&) = delete;
  stage_state_guard_t& operator=(const stage_state_guard_t&) = delete;

 private:
  saved_states_t<SavedStageState, 14> stageStates_;
  int shaderUse_ = 0;
};

}  // namespace velkor::graphic
