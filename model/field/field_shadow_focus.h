#pragma once
// The part of the scene that the light's map must cover: the camera's view frustum clipped to
// the box around the receivers, extended towards the light up to that box.
#include <vector>

#include "platform/gfx/math/d3dx_math.h"

// The body's points (duplicates kept) into `points`, from the inverse of the device layer's
// cached view x projection; empty when no part of the frustum lies in the clipping box. The
// buffers, `points` among them, keep their room for the next frame.
void ComputeFocusBody(const D3DXVECTOR3& box_min, const D3DXVECTOR3& box_max, const D3DXVECTOR3& light_direction,
                      std::vector<D3DXVECTOR3>* points);
