#pragma once
// Poison bubbles blown from a target, a column of streaks rising from below it, and sprays of
// animated blood drops.
#include <cstdint>

#include "effect/dispatch/effect_request.h"
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Ten bubbles per 0.1 s tick, blown along `direction` in a cone round it; ends in the update in
// which one second has passed, after that update's bubbles.
class CBubblePoison : public CEffect {
 public:
  CBubblePoison(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, uint32_t color, float scale);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float scale;
  uint32_t color;
  D3DXMATRIX spread_matrix;  // turns the up axis onto `direction`

 private:
  void SpawnBubble();
};

// Twenty streaks rising one after another from one scale below the target, and two tall glows.
void LaunchRisingColumn(const SEffectRequest& request);
// A splash of a third of the scale, then 24 drops in a ball round it from 0.28 s.
void SpawnBloodSpray(const D3DXVECTOR3& position, float scale);
// One splash of the "blood_01" sheet.
void SpawnBigBloodSplash(const D3DXVECTOR3& position, float scale);

// Ids 26, 141, 467, 514, 578 and 579.
bool RegisterPoisonBloodArms(CEffectArmTable& arms);

}  // namespace efEffect
