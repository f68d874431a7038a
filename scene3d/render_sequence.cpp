// One frame of a 3D scene: device set-up, the eight render passes with their blends, and the
// core's two 2D layers drawn between them.
#include <optional>

#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "model/field/draw_field.h"
#include "scene3d/effect_setting_guards.h"
#include "scene3d/has_3d.h"
#include "scene3d/pass_states.h"
#include "scene3d/render_view.h"
#include "scene3d/screen_rect.h"
#include "scene3d/world_guard.h"

namespace velkor::core {
namespace {

// Asks the device rather than a setting; a missing device or a failed read counts as fog off.
bool fog_enabled() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  uint32_t value = 0;
  return device != nullptr && SUCCEEDED(device->GetRenderState(D3DRS_FOGENABLE, &value)) && value != 0;
}

}  // namespace

// All passes of one frame carry the same stamp and fog flag, so a node can tell another pass of
// this frame from a new frame.
void has_3d_t::implement_t::render_pass(int pass) {
  render::context_t context{&render::current_view.capture, pass, stamp, fog, false};
  renders.render(context);
}

// Effects come after the pass's nodes and so blend over them. The preset and the identity world
// stay on the device when this returns.
void has_3d_t::implement_t::layer_pass(int preset, int pass, int effect_layer) {
  apply_blend(preset);
  world_to_identity();
  render_pass(pass);
  efEffect::DrawEffects(effect_layer, efEffect::kEffectAllGroups);
}

// Gives the caller's blend back afterwards, unlike layer_pass; the world matrix still stays
// identity.
void has_3d_t::implement_t::guarded_layer_pass(int preset, int pass, int effect_layer) {
  graphic::blend_guard_t blend;
  layer_pass(preset, pass, effect_layer);
}

// The order matters: the setting goes to the device first, the view is read back from it, nodes
// prepare with that view, and only then do passes and layers draw. The guards at the top put the
// scene's states and blend back on return.
void has_3d_t::implement_t::render_sequence(const std::function<void()>& prepare,
                                           const std::function<void(LAYER)>& layer_draw) {
  // Effects started while rendering belong to the attached group.
  effect_inherit_guard_t inherit;
  graphic::scene_state_guard_t scene_state;
  graphic::blend_guard_t blend;
  render_state.apply();
  const SFieldSetting& current = render_state.data->current;
  current.ApplyLights();
  current.ApplyAmbient();
  set_render_state(D3DRS_SPECULARENABLE, static_cast<uint32_t>(current.specular_enable));
  current.ApplyFog();
  // Must follow render_state.apply(), which has just written the view, projection and viewport
  // that this reads back; pre_render_all then gets this frame's view.
  render::current_view.refresh_view();
  // Raised once per frame, before any pass, because shadow batches compare it to avoid drawing
  // twice in a frame.
  ++stamp;
  renders.pre_render_all(render::current_view.capture);
  prepare();

  const uint32_t mip_filter = graphic::mipmap_enabled() ? D3DTEXF_LINEAR : D3DTEXF_NONE;
  graphic::sampler_state_guard_t mip_filter_0(0, D3DSAMP_MIPFILTER, mip_filter);
  graphic::sampler_state_guard_t mip_filter_1(1, D3DSAMP_MIPFILTER, mip_filter);
  graphic::render_state_guard_t fog_switch(D3DRS_FOGENABLE);
  // Read only now, after ApplyFog() and prepare(), so that the passes get the switch as it stands
  // when drawing begins.
  fog = fog_enabled();
  efEffect::PrepareEffectView();
  if (field_map) {
    // DrawField takes no callback argument, so the layer callback is kept in the member for this
    // path.
    this->layer_draw = layer_draw;
    render_with_field();
  } else {
    render_without_field(layer_draw);
  }
  layer_draw(LAYER_FRONT);
  draw_overlay_effects();
  efEffect::MarkEffectViewStale();
}

// Drawn after the front layer with depth, fog and lighting off, so nothing already on screen hides
// or tints these effects.
void has_3d_t::implement_t::draw_overlay_effects() {
  graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
  graphic::render_state_guard_t alpha_blending(D3DRS_ALPHABLENDENABLE, 1);
  graphic::render_state_guard_t source_blend(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  graphic::render_state_guard_t destination_blend(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  graphic::render_state_guard_t fog_state(D3DRS_FOGENABLE, 0);
  graphic::render_state_guard_t lighting(D3DRS_LIGHTING, 0);
  graphic::render_state_guard_t specular(D3DRS_SPECULARENABLE, 0);
  graphic::render_state_guard_t z_test(D3DRS_ZENABLE, 0);
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  world_to_identity();
  efEffect::DrawEffects(8, efEffect::kEffectAllGroups);
}

void has_3d_t::implement_t::render_with_field() {
  DrawField(nullptr, &render_state.data->current, &screen_rect(), field_map.get());
}

// Draws pass 0, pass 1, the back layer and passes 2 to 7 in that order; later ones blend over
// earlier ones.
void has_3d_t::implement_t::render_without_field(const std::function<void(LAYER)>& layer_draw) {
  world_guard_t saved_world;
  graphic::blend_guard_t saved_blend;

  set_render_state(D3DRS_ALPHABLENDENABLE, 1);
  {
    // Pass 0 tests depth but does not write it, so whatever it draws cannot hide the later passes.
    graphic::render_state_guard_t z_func(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    graphic::render_state_guard_t z_test(D3DRS_ZENABLE, 1);
    graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
    graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
    graphic::render_state_guard_t fog_state(D3DRS_FOGENABLE, fog ? 1u : 0u);
    world_guard_t world;
    world_to_identity();
    render_pass(0);
  }

  // This switch is set without a guard of its own, so it has to be turned on again before the back
  // layer.
  set_render_state(D3DRS_ALPHABLENDENABLE, 0);
  layer_pass(1, 1, 0);
  set_render_state(D3DRS_ALPHABLENDENABLE, 1);
  layer_draw(LAYER_BACK);

  apply_blend(5);
  world_to_identity();
  render_pass(2);

  layer_pass(3, 3, 6);
  layer_pass(1, 4, 2);
  layer_pass(2, 5, 5);

  // Passes 6 and 7 share one set-up; a node in pass 6 that changes the world or blend without
  // restoring it would affect pass 7.
  apply_blend(1);
  world_to_identity();
  render_pass(6);
  render_pass(7);
}

}  // namespace velkor::core
