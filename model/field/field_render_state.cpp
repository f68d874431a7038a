/*
 * Holds the single field render state and target size, created on first use, and frees the
 * resources the state points to.
 */
#include "model/field/field_render_state.h"

#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_shader.h"
#include "model/field/field_shadow.h"

SFieldRenderState& FieldRenderState() {
  static SFieldRenderState state;
  return state;
}

uint32_t& FieldTargetBase() {
  static uint32_t base = 0xFFFFFFFFu;
  return base;
}

// The old pointers are overwritten without being released, so resources must be gone beforehand.
void ResetFieldRenderState() { FieldRenderState() = SFieldRenderState{}; }

void ReleaseFieldRenderResources() {
  SFieldRenderState& state = FieldRenderState();
  for (D3DTexture** slot : {&state.background_texture, &state.reflect_target, &state.under_target,
                            &state.sky_texture, &state.scene_target, &state.glare_target}) {
    D3DTexture::ReleaseSlot(slot);
  }
  if (state.shadow != nullptr) state.shadow->Destroy();
  // Clearing the pointer lets a later release pass over it.
  state.shadow = nullptr;
  DestroyFieldShader(state.shader);
  state.shader = nullptr;
}
