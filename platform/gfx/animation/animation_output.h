#pragma once
// One output a controller drives, and the blend of the tracks that animate it: scale and
// translation averaged by track weight, rotations slerped in by their share of the weight. An
// output no enabled, weighted track animates keeps its last value.
#include <string>
#include <vector>

#include "platform/gfx/animation/animation_track.h"

namespace gfx_animation {

struct AnimationOutput {
  std::string name;
  D3DXMATRIX* matrix;
  D3DXVECTOR3* scale;
  D3DXQUATERNION* rotation;
  D3DXVECTOR3* translation;
};

void BlendOutput(const AnimationOutput& output, const std::vector<Track>& tracks);

}  // namespace gfx_animation
