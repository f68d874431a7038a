#pragma once
// One track of a controller: its settings and the set it plays.
#include "platform/gfx/animation/d3dx_animation_controller.h"
#include "platform/gfx/d3d9/unknown.h"

namespace gfx_animation {

struct Track {
  D3DXTRACK_DESC desc;
  ComPtr<ID3DXAnimationSet> set;
};

}  // namespace gfx_animation
