#pragma once
// The guards around whole kinds of drawing: 2D screen drawing, 3D scene drawing and pictures
// drawn with inverted colours. Each saves what it changes and restores it in reverse order.
#include <iterator>
#include <optional>
#include <vector>

#include "device/graphics/graphic_state_guards.h"
#include "platform/gfx/d3d9_types.h"

namespace velkor::graphic {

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
  std::vector<SavedRenderState> renderStates_;
  std::vector<SavedSamplerState> samplerStates_;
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
  std::vector<SavedRenderState> renderStates_;
  std::vector<SavedSamplerState> samplerStates_;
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
  std::vector<SavedStageState> stageStates_;
  int shaderUse_ = 0;
};

}  // namespace velkor::graphic
