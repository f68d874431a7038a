#pragma once
// The pieces of a field subset's draw: the scrolling layers' swing, the "@trace" turn toward
// the camera, the depth-bias level, the technique of the field material effect, the shadow
// passes and the fixed-function texture layers.
#include <cstdint>
#include <type_traits>

#include "model/extension/material_extend.h"
#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/math/d3dx_math.h"

class D3DTexture;
struct SFieldRenderState;

// The draw of the subset itself, lent to the pieces for the length of the call: a reference to
// a callable that lives in the caller's scope (an lvalue only), called without the copy and
// indirections a std::function would make for every subset.
class SubsetDrawer {
 public:
  template <class Draw>
    requires(!std::is_same_v<std::remove_cv_t<Draw>, SubsetDrawer>)
  explicit SubsetDrawer(Draw& draw)
      : target_(&draw), call_([](const void* target) { (*static_cast<Draw*>(target))(); }) {}
  void operator()() const { call_(target_); }

 private:
  const void* target_;
  void (*call_)(const void*);
};

// With `scroll_value3` 0 the layer runs at its speed for the whole clock; otherwise it swings
// once per `scroll_value3` seconds: the time is |c| of a cosine over the period, the speed
// reversed while c is negative.
D3DXVECTOR2 ScrollSpeedAt(const SCommonMaterialExtend& extend, double clock);
float ScrollTimeAt(const SCommonMaterialExtend& extend, double clock);

// The rotation of an "@trace" subset toward `look` (at - eye): yaw about Y, pitch about up x look,
// or both; identity when only the third value is set.
D3DXQUATERNION TraceRotation(uint32_t mask, const D3DXVECTOR3& look, const D3DXVECTOR3& up);

// `z_bias` truncated to an integer level for DEPTHBIAS.
uint32_t DepthBiasLevel(float zBias);

// The "NormalMap" technique of a normal-mapped subset.
uint32_t ChooseFieldTechnique(uint32_t mask, float heightScale, bool reflect, bool cube, bool under);

// Casters in the shadow-map pass, receivers in the receiving pass; others draw nothing there.
void DrawShadowPass(const SFieldRenderState& state, uint32_t pass, uint32_t mask, const SCommonMaterialExtend& extend,
                    D3DTexture* decal, const SubsetDrawer& draw);

// The decal with an "@multi" second layer, two scrolling layers of one texture, or alone.
void DrawFixedFunctionLayers(IDirect3DDevice9Ex* device, const SCommonMaterialExtend& extend, uint32_t mask,
                             D3DTexture* decal, D3DTexture* second, const SubsetDrawer& draw);
