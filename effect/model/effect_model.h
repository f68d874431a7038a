#pragma once
// An effect that shows one generated mesh: its placement, texture window and colours run on
// tracks from the description's start values, and it draws with its own culling, depth test,
// texture addressing and clip plane. Its creator builds the mesh and sets the tracks after
// construction; until the mesh exists it draws nothing.
#include <cstdint>
#include <functional>

#include "vlib/math/ease_functions.h"
#include "effect/effect.h"
#include "effect/effect_track.h"
#include "effect/model/model_mesh.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/math/d3dx_math.h"

class D3DTexture;

namespace efEffect {

struct SEffectModelDesc {
  D3DXVECTOR3 position{};
  D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
  float angle = 0.0f;  // radians
  uint32_t colourA = 0xFFFFFFFF;  // top row
  uint32_t colourB = 0xFFFFFFFF;  // bottom row
  float window[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // texture left, top, right, bottom
};

class CEffectModel : public CEffect {
 public:
  // Listed at once: appended on layers 1 and 2, elsewhere in the most recently freed slot.
  CEffectModel(const SEffectModelDesc& desc, int layer, double lifetime);
  ~CEffectModel() override;

  // Runs the tracks; at the end of the lifetime, the finish callback's answer (false without).
  bool Update(double dt) override;
  bool Draw() override;

  // Scaling, then the rotation, then the translation to the position.
  D3DXMATRIX ComputeWorld() const;

  SEffectModelDesc start;
  double lifetime;
  C3DModel model;
  D3DTexture* texture = nullptr;  // one reference held, released with the effect
  D3DXVECTOR3 position;
  D3DXVECTOR3 scale;
  D3DXVECTOR3 axis{0.0f, 1.0f, 0.0f};
  float angle;
  uint32_t colourA;
  uint32_t colourB;
  float window[4];
  EaseFunc colourEase = EaseLinear;
  EaseFunc alphaEase = EaseLinear;
  bool faceCamera = false;  // turns the model's up axis towards the camera
  bool upAligned = false;   // spins about the up axis, then turns the up axis onto `axis`
  bool cull = false;        // culls counter-clockwise faces
  bool depthTest = true;
  bool clip = false;        // user clip plane 0
  float clipPlane[4] = {};
  uint32_t addressMode = D3DTADDRESS_WRAP;
  std::function<bool(CEffectModel&)> onFinish;

  EffectTrack positionTrack;
  EffectTrack scaleTrack;
  EffectTrack angleTrack;
  EffectTrack windowTrack;
  EffectTrack colourATrack;
  EffectTrack colourBTrack;
  EffectTrack alphaTrack;  // a factor on the start colours' alpha, from 1

 private:
  void UpdateColours();
  void UpdateAlpha();
};

}  // namespace efEffect
