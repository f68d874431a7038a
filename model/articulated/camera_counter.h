#pragma once
// The process-wide camera counter: it moves on whenever a render preprocess finds the device
// layer's world-to-screen matrix changed, so figures standing on the ground know to measure
// their ground depth again. It is never 0, the value a new figure starts from.
#include "platform/gfx/math/d3dx_math.h"

namespace articulated {

int CameraCounter();
// Keeps `world_to_screen` and moves the counter on when it differs from the copy kept last.
void NoteWorldToScreen(const D3DXMATRIX& world_to_screen);

}  // namespace articulated
