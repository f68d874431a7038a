#pragma once
// The depth limit of figures standing on the ground: a vertex never lies deeper than the ground
// point it covers on the screen, so parts standing on the ground are never hidden by it.
#include <optional>

#include "platform/gfx/math/d3dx_math.h"

namespace articulated {

class CGroundDepth {
 public:
  // The limit for the ground plane y = `height` with the device layer's camera; none unless
  // the eye is higher than its target and the world-to-screen matrix can be inverted.
  static std::optional<CGroundDepth> ForHeight(float height);

  // The smaller of `z` and the depth of the ground point seen at the screen point (x, y, z).
  float Limit(float x, float y, float z) const;

 private:
  D3DXPLANE ground_;
  D3DXVECTOR3 eye_;
  D3DXMATRIX worldToScreen_;
  D3DXMATRIX screenToWorld_;
};

}  // namespace articulated
