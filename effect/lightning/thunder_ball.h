#pragma once
// An emitter that throws a short fading bolt, and with sparks two blinking sparks, in a random
// direction every 0.015 s, the reach growing with time; it ends after trunc(lifetime 35) bolts
// and draws nothing itself.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CThunderBall : public CEffect {
 public:
  // `cool`: blue sparks and the bolts' own texture; otherwise orange sparks and "thunder_04" bolts.
  static CThunderBall* Create(const D3DXVECTOR3& position, float size, float widthFactor, bool cool,
                              double lifetime);

  bool Update(double dt) override;

  double lifetime;
  D3DXVECTOR3 position;
  float size;
  float widthFactor;
  float s;  // size / 18
  int32_t emitted = 0;
  int32_t sparks = 1;
  bool cool;

 private:
  CThunderBall(const D3DXVECTOR3& position, float size, float widthFactor, bool cool, double lifetime);

  // One bolt and its sparks, `tick` steps into this update.
  void Emit(double dt, int64_t tick);
  void EmitSpark() const;
};

}  // namespace efEffect
