#pragma once
// The frying pan dropped from high above, with its landing bursts, and the small hit launchers
// beside it: the heart flash and the blue spinning hit with its half-size flashes.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CMorningShot : public CEffect {
 public:
  // Drops the pan at once: it falls 40 onto the target in `fallTime` and vanishes there.
  CMorningShot(const D3DXVECTOR3& target, float size);

  // The landing burst in the update crossing `fallTime`, the second burst 0.12 s later, then
  // false; one long frame may do both.
  bool Update(double dt) override;

  double fallTime;
  D3DXVECTOR3 targetPoint;
  float size;
};

void PlayHeartFlash(const D3DXVECTOR3& position, float scale);
// The blue hit flash at half the size.
void PlayHalfHitFlashBlue(const D3DXVECTOR3& position, float scale);
void PlayRotateHitBlue(const D3DXVECTOR3& position, float scale);

// Ids 80, 95, 430, 431, 432 and 568.
bool RegisterMorningShotArms(CEffectArmTable& arms);

}  // namespace efEffect
