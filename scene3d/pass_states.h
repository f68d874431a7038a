#pragma once
// The small device changes the render passes make between their guards.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_states.h"

namespace velkor::core {

void world_to_identity();
void apply_blend(int preset);
// Nothing without a device.
void set_render_state(D3DRENDERSTATETYPE state, uint32_t value);

}  // namespace velkor::core
