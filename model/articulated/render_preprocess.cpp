/*
 * Brackets a drawing on the current device: the constructor captures the states and sets the
 * shared ones, and the destructor writes the capture back. The capture has to precede the first
 * state change, or the figures' own settings would be restored. Without a device the object does
 * nothing.
 */
#include "model/articulated/render_preprocess.h"

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "model/articulated/camera_counter.h"

namespace articulated {

CRenderPreprocess::CRenderPreprocess(const SCameraState& camera, int alpha_reference)
    : alphaReference_(alpha_reference), camera_(camera) {
  device_ = velkor::graphic::current_device();
  if (!device_) return;
  saved_.Capture(*device_);
  if (FAILED(device_->GetTextureStageState(0, D3DTSS_RESULTARG, &stage0ResultArg_))) stage0ResultArg_ = D3DTA_CURRENT;
  magFilter_ = saved_.SamplerState(D3DSAMP_MAGFILTER).value_or(D3DTEXF_POINT);
  minFilter_ = saved_.SamplerState(D3DSAMP_MINFILTER).value_or(D3DTEXF_POINT);
  // The device already has these filters, so SelectFilters makes no call until a part needs
  // others.
  currentMagFilter_ = magFilter_;
  currentMinFilter_ = minFilter_;

  device_->SetFVF(kFigureFvf);
  device_->SetRenderState(D3DRS_ZENABLE, 1);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Mip levels are blended only when minification is filtered above POINT; otherwise the mip
  // filter is off.
  const bool mipmapped = velkor::graphic::mipmap_enabled() && minFilter_ > D3DTEXF_POINT;
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, mipmapped ? D3DTEXF_LINEAR : D3DTEXF_NONE);
  if (g_D3DApplication) NoteWorldToScreen(g_D3DApplication->worldToScreen);
}

CRenderPreprocess::~CRenderPreprocess() {
  if (device_) saved_.Restore(*device_);
}

void CRenderPreprocess::ApplyRenderState(D3DRENDERSTATETYPE state, uint32_t fallback) {
  if (device_) device_->SetRenderState(state, saved_.RenderState(state).value_or(fallback));
}

}  // namespace articulated
