#pragma once
// The black hole, a purple vortex of short bolts and rings that grow at once and fade over its
// life; and two one-shot bursts of glows in seven colours with blinking rings, a sphere filled
// from the bottom up and a circle in the plane of the screen.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

class CBlackHole : public CEffect {
 public:
  CBlackHole(const D3DXVECTOR3& position, float size, double lifetime, double startElapsed);
  ~CBlackHole() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  double lifetime;
  D3DXVECTOR3 position;
  float size;

 private:
  void Burst();
};

// 1 on an even draw of the engine, 0 on an odd one; t is not read.
float EaseRandomBlink(double t);

// Ids 128 and 688; `colourType` picks the glow colour.
void LaunchGlowSphere(const D3DXVECTOR3& position, int32_t colourType, float scale);
void LaunchGlowCircle(const D3DXVECTOR3& position, int32_t colourType, float scale);

}  // namespace efEffect
