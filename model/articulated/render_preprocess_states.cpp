// The per-part states of a render preprocess, each set only when it differs from the last
// part's: blend mode, multiply stage, address mode and filters.
#include "model/articulated/part_state.h"
#include "model/articulated/render_preprocess.h"

namespace articulated {

namespace {

// One blend equation; the alpha fields are sent only when separateAlpha is set, so their zeros in
// the other rows never reach the device.
struct BlendRow {
  int mode;
  bool separateAlpha;
  uint32_t op, source, dest;
  uint32_t alphaOp, alphaSource, alphaDest;  // with separateAlpha
};

// Subtract takes source colour times source alpha away from the target, and its alpha equation
// gives the target alpha times itself, so an opaque target stays at 1. Multiply scales the target
// by the source colour, so a white source changes no colour.
constexpr BlendRow kBlendRows[] = {
    {kDepthPassBlend, false, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0, 0},
    {kPartBlendMix, false, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0, 0},
    {kPartBlendAdd, false, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0, 0, 0},
    {kPartBlendSub, true, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT,
     D3DBLEND_ZERO, D3DBLEND_DESTALPHA},
    {kPartBlendMul, true, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA,
     D3DBLEND_ONE},
};

constexpr int kCellMapClamp = 0;
constexpr int kCellMapMirror = 2;
constexpr int kCellMapLinear = 1;

}  // namespace

void CRenderPreprocess::SelectBlendMode(int mode) {
  // The device calls below, including those in SelectMultiplyStage, rely on this check for null.
  if (mode == blendMode_ || !device_) return;
  blendMode_ = mode;
  // This mode is remembered but sends nothing to the device. The next different mode is then set
  // in full, even if it is the one used before.
  if (mode == kPartBlendNone) return;
  for (const BlendRow& row : kBlendRows) {
    if (row.mode != mode) continue;
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, row.separateAlpha ? 1 : 0);
    device_->SetRenderState(D3DRS_BLENDOP, row.op);
    device_->SetRenderState(D3DRS_SRCBLEND, row.source);
    device_->SetRenderState(D3DRS_DESTBLEND, row.dest);
    if (row.separateAlpha) {
      device_->SetRenderState(D3DRS_BLENDOPALPHA, row.alphaOp);
      device_->SetRenderState(D3DRS_SRCBLENDALPHA, row.alphaSource);
      device_->SetRenderState(D3DRS_DESTBLENDALPHA, row.alphaDest);
    }
  }
  SelectMultiplyStage(mode == kPartBlendMul);
}

// Multiplied parts fade towards white where their texels are transparent, so those texels
// leave what lies behind unchanged.
void CRenderPreprocess::SelectMultiplyStage(bool multiply) {
  // The remembered flag starts at -1, which matches neither value, so the first call sets the
  // stage whichever way it goes.
  const int flag = multiply ? 1 : 0;
  if (flag == multiplyStage_) return;
  multiplyStage_ = flag;
  if (!multiply) {
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    return;
  }
  device_->SetTextureStageState(1, D3DTSS_RESULTARG, stage0ResultArg_);
  // The result is colour x alpha + factor x (1 - alpha), with the factor set to white below. A
  // channel of 0.2 at alpha 0.5 becomes 0.1 + 0.5 = 0.6; at alpha 0 it becomes 1, which the
  // multiply blend leaves without effect.
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  // Alpha passes through unchanged; only the colour is faded.
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  // Disabling stage 2 ends the chain, so no texture stage left active by earlier drawing adds to
  // the result.
  device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device_->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
}

void CRenderPreprocess::SelectAddressMode(int wrap_mode) {
  // Values other than clamp and mirror all wrap. The mode is worked out before the comparison, so
  // two different wrap values do not cause a second device call.
  const uint32_t mode = wrap_mode == kCellMapClamp    ? D3DTADDRESS_CLAMP
                        : wrap_mode == kCellMapMirror ? D3DTADDRESS_MIRROR
                                                      : D3DTADDRESS_WRAP;
  if (mode == addressMode_ || !device_) return;
  addressMode_ = mode;
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
}

bool CRenderPreprocess::SelectFilters(bool override_settings, int filter_mode) {
  // Only an override that asks for linear changes the filters; in the other cases both come from
  // the captured state.
  const bool linear = override_settings && filter_mode == kCellMapLinear;
  const uint32_t mag = linear ? D3DTEXF_LINEAR : magFilter_;
  const uint32_t min = linear ? D3DTEXF_LINEAR : minFilter_;
  // Each filter is compared and set by itself, so a change in one does not resend the other.
  if (device_ && mag != currentMagFilter_) {
    currentMagFilter_ = mag;
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, mag);
  }
  if (device_ && min != currentMinFilter_) {
    currentMinFilter_ = min;
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, min);
  }
  // Judged from the chosen filters, not from what was sent, so the answer also holds when nothing
  // changed: linear magnification with point minification gives true.
  return mag < D3DTEXF_LINEAR || min < D3DTEXF_LINEAR;
}

}  // namespace articulated
