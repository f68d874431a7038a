#pragma once
// A polyline of world points drawn as a band of constant screen width: each point is projected
// through the billboard view and becomes two vertices offset across the line's screen direction.
// Points behind the camera break the band into separate strips. Bolts and beam trails share it;
// the vertices live in one static array, so drawing creates no buffers.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class D3DTexture;

namespace efEffect {

inline constexpr int kRibbonMostPoints = 129;

// How one visible point is drawn.
struct SRibbonLook {
  uint32_t colour = 0;
  float widthFactor = 1.0f;  // times the half width
  float u = 0.0f;
  bool tip = false;  // both vertices on the point, v halfway across
};

struct SRibbonSetup {
  const D3DXVECTOR3* points = nullptr;
  int count = 0;  // points 0 to count - 1, at most kRibbonMostPoints
  int first = 0;  // the drawn range, both ends included
  int last = 0;
  float width = 0.0f;  // world units
  float vTop = 0.0f;
  float vBottom = 1.0f;
  const D3DTexture* texture = nullptr;
  bool depthTest = true;
  bool depthTestOnLastStripOnly = false;
};

// Asked for each visible point of the range in order.
using RibbonLookFn = SRibbonLook (*)(void* owner, int index);

// Nothing is drawn for a zero width, an unusable width scale or a range of fewer than two points.
void DrawScreenRibbon(const SRibbonSetup& setup, RibbonLookFn look, void* owner);

}  // namespace efEffect
