#pragma once
// Concentration lines: for a while, thin glow streaks keep shooting out of a point in random
// screen directions. A controller on layer 16; the streaks are billboards of `lineLayer`.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CConcentrate : public CEffect {
 public:
  // Listed at once; holds "ball_03" and "ball_05" while it lives.
  CConcentrate(const D3DXVECTOR3* position, uint32_t color, int lineLayer, double duration, double emitInterval,
               float lineLength, float lineWidth);
  ~CConcentrate() override;

  // One streak per interval passed; false once `duration` is reached.
  bool Update(double dt) override;

  SEffectResources held;
  double duration;
  double emitInterval;  // 0 emits nothing
  D3DXVECTOR3 position;
  float lineLength;  // the longest half length a streak reaches
  float lineWidth;   // the widest half width
  uint32_t color;
  int32_t lineLayer;

 private:
  void EmitStreak();
};

}  // namespace efEffect
