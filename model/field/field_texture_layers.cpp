/*
 * Draws a subset through the fixed-function texture stages in one of three ways: decal times
 * second texture, the decal in both stages, or the decal alone. The geometry is issued once
 * through `draw` in each case, and the two-stage cases switch stage 1 off afterwards so that later
 * draws do not inherit it.
 */
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_subset_drawing.h"
#include "model/object/model_log.h"

namespace {

// A null texture unbinds the stage. A failure is logged and drawing goes on.
void BindTexture(IDirect3DDevice9Ex* device, uint32_t stage, D3DTexture* texture) {
  const HRESULT bound = device->SetTexture(stage, texture != nullptr ? texture->texture.get() : nullptr);
  if (FAILED(bound)) LogModelFailure("D3D_SetTexture", bound);
}

void WrapSampler1(IDirect3DDevice9Ex* device) {
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

void DisableStage1(IDirect3DDevice9Ex* device) {
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTexture(1, nullptr);
}

}  // namespace

void DrawFixedFunctionLayers(IDirect3DDevice9Ex* device, const SCommonMaterialExtend& e, uint32_t mask,
                             D3DTexture* decal, D3DTexture* second, const SubsetDrawer& draw) {
  // A second texture takes precedence over the scroll mode.
  if (second != nullptr && (mask & kMaterialMulti)) {
    WrapSampler1(device);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    BindTexture(device, 0, decal);
    BindTexture(device, 1, second);
    draw();
    DisableStage1(device);
    if (e.scroll_mode != 0) device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    return;
  }
  if (e.scroll_mode >= 2) {
    // Both stages read coordinate set 0 here, since the same decal is bound twice.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    WrapSampler1(device);
    BindTexture(device, 0, decal);
    BindTexture(device, 1, decal);
    draw();
    // The second-texture branch does not choose a coordinate set itself, so stage 1 has to be back
    // on set 1.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    DisableStage1(device);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    return;
  }
  BindTexture(device, 0, decal);
  draw();
}
