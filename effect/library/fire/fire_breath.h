#pragma once
// Fire breath: an emitter crossing a line at 100 units per second, dropping smoke puffs every
// 0.01 s that grow from a fifth to full size on the way; launched in fans and in waves.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct SEffectRequest;

// Listed on layer 16; runs on the step it is given, without the update gate.
class CFireBreath : public CEffect {
 public:
  CFireBreath(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float halfSize, uint32_t color, bool puffsInLayer3,
              double delay);

  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float half_size;
  uint32_t color;
  bool puffs_in_layer3;
};

inline constexpr int kMostBreathWaves = 64;

// trunc(max(seconds / 0.2, 1)), at most 64; NaN gives 1.
int BreathWaveCount(float seconds);

// Five directions 18 degrees apart, a wave every 0.2 s of `seconds`; colour by index.
void LaunchFireBreathFan(const D3DXVECTOR3& source, const D3DXVECTOR3& target, float halfSize, int colorIndex,
                         float seconds);
// Waves of one breath straight at the request's target.
void LaunchFireBreathLine(const SEffectRequest& request, uint32_t color);

CBillboard* SpawnBreathSmoke(const D3DXVECTOR3& position, uint32_t color, float halfSize, int layer,
                             double lifetime);

}  // namespace efEffect
