#pragma once
// The camera a figure in world placement is placed with, as the device holds it when captured.
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"

namespace articulated {

struct SCameraState {
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DXMATRIX world;  // identity
  D3DXMATRIX combined;  // view x projection x world

  SCameraState();

  // The device's viewport and view and projection transforms now; identities without a device.
  static SCameraState Capture();
};

}  // namespace articulated
