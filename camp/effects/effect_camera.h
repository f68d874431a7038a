#pragma once
// The fixed camera the camp draws its effects through when it has no 3D scene of its own: it
// looks at the effect camera's target from a fixed pitch, once per process.
#include <functional>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::camp {

struct effect_look_at_t {
  D3DXVECTOR3 eye;
  D3DXVECTOR3 target;
};

// Computed on the first call from the effect camera and the window's aspect; never refreshed.
const effect_look_at_t& effect_look_at();

// Runs `function` with the fixed view and the effect projection and viewport (depth 0 to 1)
// set on the device, and puts the device's view, projection and viewport back afterwards.
void with_effect_camera(const std::function<void()>& function);

}  // namespace velkor::camp
