#pragma once
// Billboard points on the screen, through the billboard view's camera and viewport.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class D3DTexture;
class IDirect3DDevice9Ex;
struct SBillboardView;

struct SProjectedPoint {
  float x, y, z, rhw;
  float w;  // the view depth, for the fog factor
};

// False when the point lies behind the camera.
bool ProjectBillboardPoint(const SBillboardView& view, const D3DXVECTOR3& point, SProjectedPoint* out);

// The specular colour of a fogged screen vertex at depth `w`: the fog factor in its alpha.
uint32_t BillboardFogSpecular(const SBillboardView& view, float w);

// Puts `texture` (or none) on stage 0, logging a failure.
void BindBillboardTexture(IDirect3DDevice9Ex* device, const D3DTexture* texture);
