/*
 * Runs one frame from the common device states to the final target. The reflection and underwater
 * views are drawn first, when they have targets, then the background and the main view, and last
 * the glare composition when a scene target is in use. The views share the field render state: its
 * targets decide which steps run, and its `pass` tells DrawFieldScene which view it is drawing.
 * The caller's render target is held from the start and put back at the end.
 */
#include "model/field/draw_field.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_clear.h"
#include "model/field/field_colour.h"
#include "model/field/field_frame_parts.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/field/prepare_field_render.h"
#include "model/field_setting.h"

namespace {

// With GREATEREQUAL an alpha of 96 passes and 95 fails. DrawBlendedGroups turns the comparison
// round against this same reference to draw the rest of the "anti" group.
constexpr uint32_t kAlphaReference = 0x60;

void SetFrameStates(IDirect3DDevice9Ex* device) {
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, kAlphaReference);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // A disabled stage ends the texture cascade, so just stage 0 has an effect. The arguments of
  // stage 1 are still set below, so a draw that wants it has to change the operations alone.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  for (uint32_t stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // In stage 0 "current" means the diffuse colour, so the texture is multiplied by the vertex or
    // light colour.
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  }
}

// Called before any view is drawn, so the reflection view and the background work from the values
// the frame began with.
SFieldFrameKeep KeepFrameStates(IDirect3DDevice9Ex* device) {
  SFieldFrameKeep keep;
  device->GetRenderState(D3DRS_LIGHTING, &keep.lighting);
  device->GetRenderState(D3DRS_AMBIENT, &keep.ambient);
  device->GetRenderState(D3DRS_FOGENABLE, &keep.fog_enable);
  device->GetRenderState(D3DRS_FOGCOLOR, &keep.fog_colour);
  keep.light_colour = FieldLightColour();
  return keep;
}

// The given rectangle comes first, then the whole scene target, then the whole back buffer.
platform::win::RECT FieldRectangle(const platform::win::RECT* rect) {
  if (rect != nullptr) return *rect;
  const D3DTexture* scene = FieldRenderState().scene_target;
  if (scene != nullptr) {
    return {0, 0, static_cast<int32_t>(scene->imageWidth), static_cast<int32_t>(scene->imageHeight)};
  }
  const D3DPRESENT_PARAMETERS& present = g_D3DApplication->present;
  return {0, 0, static_cast<int32_t>(present.BackBufferWidth), static_cast<int32_t>(present.BackBufferHeight)};
}

// Render target := `target`, with the viewport over all of it.
void RenderToWhole(D3DTexture* target) {
  // Direct3D 9 resets the viewport when the render target changes, so the target has to be set
  // first.
  D3D_SetRenderTarget(target);
  const D3DVIEWPORT9 viewport{0, 0, target->imageWidth, target->imageHeight, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
}

void DrawUnderwaterView(IDirect3DDevice9Ex* device, CFieldMap* map) {
  SFieldRenderState& state = FieldRenderState();
  RenderToWhole(state.under_target);
  ClearFieldTarget(device, true, 0xFFFFFFFFu);
  // Makes DrawFieldScene leave out the shadow passes. The value stays set until DrawField puts 0
  // back for the main view.
  state.pass = field_pass::kUnderwater;
  DrawFieldScene(map);
}

// Puts back the render target the frame found, as D3D_SetRenderTarget leaves things: the
// viewport over the whole target, read back into the device layer's copy.
void RestoreRenderTarget(IDirect3DDevice9Ex* device, IDirect3DSurface9* kept) {
  if (kept == nullptr) return;
  device->SetRenderTarget(0, kept);
  D3DVIEWPORT9 viewport{};
  if (SUCCEEDED(device->GetViewport(&viewport))) g_D3DApplication->viewport = viewport;
}

}  // namespace

uint32_t FieldBackgroundColour(const SFieldSetting* setting, const SFieldFrameKeep& keep) {
  // A colour of 0 counts as not set. With fog on and a fog colour of 0xFF8090A0 the result is then
  // that colour; with fog off it is opaque black.
  if (setting != nullptr && setting->bg_color != 0) return setting->bg_color;
  return keep.fog_enable != 0 ? keep.fog_colour : 0xFF000000u;
}

int DrawField(D3DTexture* destination, const SFieldSetting* setting, const platform::win::RECT* rect, CFieldMap* map) {
  // With no map in the list either, `map` stays null and is passed on as null.
  if (map == nullptr && !FieldMapList().empty()) map = FieldMapList().front();
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return 0;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  if (setting != nullptr) PrepareFieldRender(*setting, map);
  SFieldRenderState& state = FieldRenderState();

  // GetRenderTarget adds a reference, which the ComPtr holds until the surface is bound again and
  // then releases.
  ComPtr<IDirect3DSurface9> kept_target;
  device->GetRenderTarget(0, kept_target.put());
  D3DTexture* draw_target = state.scene_target != nullptr ? state.scene_target : destination;

  SetFrameStates(device);
  const SFieldFrameKeep keep = KeepFrameStates(device);
  const platform::win::RECT field = FieldRectangle(rect);

  if (state.reflect_target != nullptr) DrawReflectionView(device, setting, map, keep);
  if (state.under_target != nullptr) DrawUnderwaterView(device, map);

  // The views above may have left their own target bound, so target and viewport are both set
  // again here.
  D3D_SetRenderTarget(draw_target);
  // Right and bottom are exclusive: a rectangle of 10, 20, 650, 500 gives a 640 by 480 viewport at
  // 10, 20.
  const D3DVIEWPORT9 viewport{static_cast<uint32_t>(field.left), static_cast<uint32_t>(field.top),
                              static_cast<uint32_t>(field.right - field.left),
                              static_cast<uint32_t>(field.bottom - field.top), 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  if (setting != nullptr) DrawFieldBackground(device, *setting, field, keep);

  state.pass = 0;
  DrawFieldScene(map);
  // Without a scene target the models went straight into `destination`, and there is nothing to
  // compose.
  if (state.scene_target != nullptr) ComposeFieldGlare(device, setting, destination, field);

  // The result is ignored, since no drawing is left to stop. The caller's target is not yet back
  // at this point.
  if (state.hook != nullptr) state.hook(field_hook_stage::kFrameEnd, 0, nullptr);
  RestoreRenderTarget(device, kept_target.get());
  return 0;
}
