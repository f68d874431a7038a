#pragma once
// Where and how a figure is placed: on the screen, or anchored to a point of the 3D scene. The
// transform is rebuilt before the next drawing when it is marked dirty.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/gfx/math/d3dx_math.h"

namespace articulated {

struct SFigurePlacement {
  D3DXMATRIX matrix;
  float depthPlane[4] = {};
  float screenX = 0.0f;
  float screenY = 0.0f;
  float screenZ = 0.0f;  // drawn only within 0 to 1
  float anchor[3] = {};
  float screenScale[2] = {1.0f, 1.0f};
  float worldSize[2] = {1.0f, 1.0f};  // world units covered by 64 figure pixels
  float rotation = 0.0f;
  float pivotFactor = 0.0f;  // NaN: the centre of the figure's bounds
  bool flipH = false;
  bool worldPlacement = false;
  bool transformDirty = true;

  SFigurePlacement() { D3DXMatrixIdentity(&matrix); }
};

// A figure's extent on the screen in pixels.
struct SFigureBounds {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// Placement values compare with NaN equal to NaN: setting "not set" twice is no change.
inline bool SamePlacementValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Figures are drawn and measured only at depths within 0 to 1 (not NaN).
inline bool InDepthRange(float depth) { return depth >= 0.0f && depth <= 1.0f; }

}  // namespace articulated
