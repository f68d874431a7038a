/*
 * Draws the effect layers in four passes, each with its own depth, blending and preset settings.
 * States common to the passes are set once up front, and guards restore them on return. The
 * billboard view and the lights are refreshed before the first pass, and the one-frame requests
 * are cleared after the last.
 */
#include "camp/effects/effect_layers.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_lights.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/effect_camera.h"

namespace velkor::camp {
namespace {

constexpr uint32_t kAlphaReference = 8;
constexpr int kAlphaPreset = 1;
constexpr int kAdditivePreset = 2;
constexpr int kSubtractivePreset = 3;

struct pass_t {
  int layer;
  int preset;
  // Also decides blending: true means depth test and write on with blending off, false means the
  // reverse.
  bool depth;
};

// Row order is draw order, not layer order. The last three passes ignore depth, so each covers
// what was drawn before it, and moving a row changes the picture.
constexpr pass_t kPasses[] = {
    {0, kAlphaPreset, true},
    {6, kSubtractivePreset, false},
    {2, kAlphaPreset, false},
    {5, kAdditivePreset, false},
};

}  // namespace

void clear_effect_frame_requests() {
  SEffectCamera& camera = GetEffectCamera();
  // The second request alone does not trigger the clearing; it stays set until the first is set as
  // well.
  if (camera.frameRequests[0] != 0) camera.frameRequests[0] = camera.frameRequests[1] = 0;
}

void draw_effect_layers(const effect_layer_drawer_t& drawer) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  graphic::render_state_guard_t fog(D3DRS_FOGENABLE, 0);
  graphic::render_state_guard_t lighting(D3DRS_LIGHTING, 0);
  graphic::render_state_guard_t specular(D3DRS_SPECULARENABLE, 0);
  graphic::render_state_guard_t alpha_reference(D3DRS_ALPHAREF, kAlphaReference);
  graphic::render_state_guard_t blending(D3DRS_ALPHABLENDENABLE, 1);
  // No value is given for the two depth guards because each pass sets its own.
  graphic::render_state_guard_t depth_test(D3DRS_ZENABLE);
  graphic::render_state_guard_t depth_write(D3DRS_ZWRITEENABLE);
  graphic::blend_guard_t blend;
  GetBillboardView().Update();
  efEffect::CLight::ApplyLights();
  for (const pass_t& pass : kPasses) {
    device->SetRenderState(D3DRS_ZENABLE, pass.depth ? 1 : 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, pass.depth ? 1 : 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, pass.depth ? 0 : 1);
    graphic::blend_ex_preset(pass.preset)->apply();
    // Set again for each pass, so a world matrix left by one layer's drawing does not carry into
    // the next.
    if (g_D3DApplication != nullptr) device->SetTransform(D3DTS_WORLD, &g_D3DApplication->world);
    if (drawer)
      drawer(pass.layer);
    else
      efEffect::DrawEffects(pass.layer, efEffect::kEffectAllGroups);
  }
  clear_effect_frame_requests();
}

}  // namespace velkor::camp
