#pragma once
// One part's keyed values at the evaluated frame, and the figure-space matrix they give.
#include <array>
#include <memory>

#include "model/articulated/color_blend.h"
#include "model/articulated/vertex_deform.h"
#include "platform/gfx/math/d3dx_math.h"

namespace articulated {

struct SPartPose {
  float position[3] = {};  // y stored negated
  float rotation[3] = {};  // x, y, z in radians, key degrees times kDegreesToPoseRadians
  float scale[2] = {1.0f, 1.0f};
  float alpha = 1.0f;
  float priority = 0.0f;  // in z sort mode, the part's depth
  bool flipH = false;
  bool flipV = false;
  bool hidden = true;  // hidden until a HIDE key says otherwise
  std::unique_ptr<SColorBlend> colorBlend;
  std::unique_ptr<SVertexDeform> deform;
  float pivot[2] = {};
  std::unique_ptr<std::array<float, 2>> size;  // both NaN until keyed
  bool imageFlipH = false;
  bool imageFlipV = false;
  D3DXMATRIX matrix;  // figure space

  SPartPose();
};

inline constexpr float kDegreesToPoseRadians = -0.017453292f;

}  // namespace articulated
