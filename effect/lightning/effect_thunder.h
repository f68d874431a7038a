#pragma once
// A jagged bolt from a start point A through a middle point B to an end point C: a smooth
// quadratic path through the three points with every inner point pushed off by a random amount,
// redrawn at a fixed interval, drawn as a screen-space ribbon over the visible point range.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class D3DTexture;

namespace efEffect {

inline constexpr int kThunderMostSegments = 32;

class CEffectThunder : public CEffect {
 public:
  // `regenInterval` 0 freezes the shape. The bolt is empty until make_path.
  CEffectThunder(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float width, float jitter,
                 float regenInterval);
  // Drops the texture reference.
  ~CEffectThunder() override;

  // Clamps the point count to 1..32, rebuilds the base curve when the count changed, then draws
  // a new zig-zag and slides the texture along. True.
  bool make_path();
  // Redraws the zig-zag each time the elapsed time crosses a multiple of the interval. True.
  bool Update(double dt) override;
  bool Draw() override;

  int32_t builtCount = -1;
  D3DXVECTOR3 baseCurve[kThunderMostSegments + 1] = {};
  D3DXVECTOR3 bolt[kThunderMostSegments + 1] = {};
  D3DTexture* texture = nullptr;  // one reference
  D3DXVECTOR3 a, b, c;
  float width;
  float jitter;
  int32_t pointCount = 0;
  double regenInterval;
  uint32_t bodyColour = 0xFFFFA0FF;
  float vTop = 0.0f;
  float uStart = 0.0f;
  float vBottom = 0.25f;
  float uNext = 0.25f;
  int32_t first = 0;
  int32_t last = 0;
  bool taper = false;
  uint32_t tipColour = 0xFF603EFA;
  bool depthTest = true;

 protected:
  // make_path when the elapsed time crossed a multiple of the interval during `dt`.
  void Regenerate(double dt);
};

}  // namespace efEffect
