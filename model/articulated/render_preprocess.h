#pragma once
// articulated::CRenderPreprocess: one drawing of one or more figures. It captures the device
// states figures change, sets what they all draw with, sets per-part states only when they
// change from part to part, and writes the captured states back when it goes.
#include <cstdint>

#include "model/articulated/camera_state.h"
#include "model/articulated/device_state.h"

namespace articulated {

// The vertex format of figure vertices (SVertex).
inline constexpr uint32_t kFigureFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The blend mode of the depth and stencil pass.
inline constexpr int kDepthPassBlend = -1;

class CRenderPreprocess {
 public:
  // `alpha_reference` 0 draws each part once; otherwise texels at or beyond it write depth and
  // the rest are drawn again without writing depth.
  CRenderPreprocess(const SCameraState& camera, int alpha_reference);
  virtual ~CRenderPreprocess();
  CRenderPreprocess(const CRenderPreprocess&) = delete;
  CRenderPreprocess& operator=(const CRenderPreprocess&) = delete;

  // Called once for each figure about to be drawn.
  virtual void PrepareFigure() {}

  // The captured value of `state`, or `fallback` when it was not captured.
  void ApplyRenderState(D3DRENDERSTATETYPE state, uint32_t fallback);
  std::optional<uint32_t> CapturedRenderState(D3DRENDERSTATETYPE state) const {
    return saved_.RenderState(state);
  }

  // Blend states and the multiply stage of a part's blend mode (kDepthPassBlend in the depth
  // pass), set when they differ from the last part's.
  void SelectBlendMode(int mode);
  // A cell map's "wrapMode" as the sampler's address mode.
  void SelectAddressMode(int wrap_mode);
  // A cell map's own filter when it overrides the texture settings, else the captured ones.
  // True when either filter is below LINEAR.
  bool SelectFilters(bool override_settings, int filter_mode);

  const SCameraState& Camera() const { return camera_; }
  int AlphaReference() const { return alphaReference_; }
  IDirect3DDevice9Ex* Device() const { return device_; }

 private:
  void SelectMultiplyStage(bool multiply);

  IDirect3DDevice9Ex* device_ = nullptr;
  uint32_t stage0ResultArg_ = D3DTA_CURRENT;
  uint32_t magFilter_ = D3DTEXF_POINT;
  uint32_t minFilter_ = D3DTEXF_POINT;
  int alphaReference_ = 0;
  SCameraState camera_;
  detail::SDeviceState saved_;
  int blendMode_ = 5;  // none applied yet
  int multiplyStage_ = -1;  // unknown
  uint32_t addressMode_ = 0x7FFFFFFF;  // unknown
  uint32_t currentMagFilter_ = D3DTEXF_POINT;
  uint32_t currentMinFilter_ = D3DTEXF_POINT;
};

}  // namespace articulated
