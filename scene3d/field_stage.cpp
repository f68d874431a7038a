// The scene node's passes threaded through the stages of the field frame.
#include "device/graphics/drawing/graphic_state_guards.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "model/field/field_render_state.h"
#include "scene3d/effect_setting_guards.h"
#include "scene3d/field_stage_hook.h"
#include "scene3d/has_3d.h"
#include "scene3d/pass_states.h"
#include "scene3d/render_view.h"
#include "scene3d/world_guard.h"

namespace velkor::core {

// Returns 1 on every path, because draw_field_frame leaves its stage loop at a 0.
int field_stage_hook(int stage, uint32_t pass, CFieldMap*) {
  // The reflection and under-water views draw the field alone.
  if (pass != 0) return 1;
  auto* node = static_cast<has_3d_t::implement_t*>(FieldRenderState().hook_context);
  if (node == nullptr) return 1;
  effect_inherit_guard_t inherit;
  world_guard_t world;
  world_to_identity();
  node->draw_field_stage(stage);
  return 1;
}

void has_3d_t::implement_t::draw_field_stage(int stage) {
  // The frame calls stages 6, 14, 9, 13 and 15 in that order, so passes 2 to 7 run in ascending
  // order although the cases are sorted by stage.
  switch (stage) {
    case 1:
    case 5: {
      // Both stages are called in each frame; with opaque_stage 5 the call for stage 1 returns
      // here, so shadows and opaque nodes are drawn once.
      if (stage != opaque_stage) return;
      graphic::render_state_guard_t alpha_blending(D3DRS_ALPHABLENDENABLE, 1);
      if (!shadows.empty()) {
        render::context_t context{&render::current_view.capture, 0, stamp, fog, false};
        SHADOW::shadow_pass(shadows, context);
      }
      graphic::blend_guard_t blend;
      apply_blend(1);
      // Blending is on for the shadows, off for the opaque nodes and effect layer 0, and on again
      // for the 2D back layer.
      set_render_state(D3DRS_ALPHABLENDENABLE, 0);
      world_to_identity();
      render_pass(1);
      efEffect::DrawEffects(0, efEffect::kEffectAllGroups);
      set_render_state(D3DRS_ALPHABLENDENABLE, 1);
      // Must be set before the field is drawn, as calling an empty std::function throws.
      layer_draw(LAYER_BACK);
      return;
    }
    case 6: {
      graphic::blend_guard_t blend;
      apply_blend(5);
      render_pass(2);
      return;
    }
    case 9: guarded_layer_pass(1, 4, 2); return;
    case 13: guarded_layer_pass(2, 5, 5); return;
    case 14: guarded_layer_pass(3, 3, 6); return;
    case 15: {
      graphic::blend_guard_t blend;
      apply_blend(1);
      render_pass(6);
      render_pass(7);
      return;
    }
    default: return;
  }
}

}  // namespace velkor::core
