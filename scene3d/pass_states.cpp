/*
 * Sets the identity world matrix, a numbered blend preset or a single render state on the device;
 * none of them restores anything, so undoing is the caller's job.
 */
#include "scene3d/pass_states.h"

#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"

namespace velkor::core {

void world_to_identity() { graphic::set_world_matrix(graphic::identity_matrix()); }

void apply_blend(int preset) { graphic::blend_ex_preset(preset)->apply(); }

void set_render_state(D3DRENDERSTATETYPE state, uint32_t value) {
  if (IDirect3DDevice9Ex* device = graphic::current_device()) device->SetRenderState(state, value);
}

}  // namespace velkor::core
