#pragma once
// The wind sonic: a gust that gathers for 0.3 s as shrinking wind rings, bursts with a hit flash,
// glow sparks and circle flashes, and sends out two ring waves 0.2 s apart; optionally it sprays
// randomly tilted wind swirls from the burst on.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SEffectRequest;

class CWindSonic : public CEffect {
 public:
  // `alphaFraction` (0 to 1) scales the alpha of all it spawns; with `swirls` it also sprays
  // swirls and adds "ef044" to its waves.
  CWindSonic(const D3DXVECTOR3& position, float size, bool swirls, float alphaFraction, double startDelay);
  ~CWindSonic() override;

  // False in the update of the second wave.
  bool Update(double dt) override;

  SEffectResources held;
  double build_time = 0.3;
  D3DXVECTOR3 position;
  float size;
  int32_t rings_spawned = 0;
  int32_t stage = 0;  // 0 before the burst, 1 after it, one more per wave
  int32_t alpha;
  bool swirls;
  bool extra_sound;

 private:
  // ((alpha k) div 255) as the alpha byte over `rgb`.
  uint32_t Tint(uint32_t k, uint32_t rgb) const;
  void Burst();
  void Wave();
  void SprayTwoSwirls();
};

// Ids 57 and 339: a wind sonic of size 1.3 × scale.
void LaunchWindSonic(const SEffectRequest& request);
// Ids 58 and 340: the same with swirls, and "ef933" and "ef810".
void LaunchWindSonicSwirl(const SEffectRequest& request);

}  // namespace efEffect
