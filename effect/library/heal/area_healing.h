#pragma once
// Healing over an area: tinted crosses rise and twinkle over a disc for 7/15 s, a ring sparkle
// marks the end of the rise and six sparkle pairs burst inside the area (CAreaHealing); the
// healing columns in blue and green, and the healing rain of drops and crosses.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CAreaHealing : public CEffect {
 public:
  // Holds "cross_00", "cross_01" and "circle_01"; plays "ef071".
  CAreaHealing(const D3DXVECTOR3& centre, float radius, float height, float sizeFactor, float ringSize);
  ~CAreaHealing() override;

  void SetPosition(const D3DXVECTOR3& position) override;
  // Scales the brightness of the crosses made from now on; 0 hides them.
  void SetAlive(int level) override;
  // Ends with the sixth sparkle pair.
  bool Update(double dt) override;

  SEffectResources held;
  D3DXVECTOR3 centre;
  float radius;
  float height;
  float size_factor;
  uint32_t tint = 0x006464C8;
  int level = 200;
  bool play_sounds = true;
  double sparkle_timer = 0.0;
  int sparkle_total = 6;
  int sparkle_count = 0;
  float ring_size;

 private:
  void SpawnRisingCross();
  void SpawnSparklePair();
};

void PlayHealingBlue(const D3DXVECTOR3& position, float scale, float height);
void PlayHealingGreen(const D3DXVECTOR3& position, float scale, float height);
void PlayHealingRain(const D3DXVECTOR3& position, float scale, float height);

// Ids 20, 23, 24, 390 and 617 (392 and 393 add leaf showers).
bool RegisterAreaHealingArms(CEffectArmTable& arms);

}  // namespace efEffect
