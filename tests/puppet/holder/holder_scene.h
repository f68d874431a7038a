#pragma once
// The 3D view the holders' frame tests draw in: a square viewport seen from (0, 0, -4) towards
// +z with a 90 degree field, so that one world unit is 8 pixels at the origin of a 64 x 64
// screen; and the states a scene pass starts from.
#include "platform/gfx/d3d9/direct3d.h"

namespace holder_test {

void use_front_camera(int size);

// Clears colour (black), depth and stencil, begins the scene and sets depth testing and writing
// (less-equal), blending off with source-alpha factors, and lighting off.
void begin_holder_frame(IDirect3DDevice9Ex* device);

}  // namespace holder_test
