#pragma once
// Two long spells that only spawn what others draw: the laser, a scrolling beam along the
// facing with rings and tubes pulsing at its muzzle, and the last curse, dark particles
// gathering into a point, rising dark flames, three collapsing rings, a burst and a black fade,
// all on a clock running at twice real time.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CLaser : public CEffect {
 public:
  // The beam runs along (sin angle, 0, cos angle), `length` each way of its start; a scale of
  // 0 gives a beam of no width and no texture repeat.
  CLaser(const D3DXVECTOR3& position, float scale, double lifetime, float angle, float length);

  bool Update(double dt) override;

  double lifetime;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float length;
  float scale;

 private:
  void Pulse();
};

class CLastCurse : public CEffect {
 public:
  // `sizeUnit`: the request's scale / 10.
  CLastCurse(const D3DXVECTOR3& position, float sizeUnit);

  bool Update(double dt) override;

  int32_t phase = 0;
  D3DXVECTOR3 position;
  float size_unit;

 private:
  void Gather(double clock, double clockBefore);
  void CollapseRing() const;
  void Burst() const;
};

class CEffectArmTable;

// Ids 220 and 221.
bool RegisterLaserCurseArms(CEffectArmTable& arms);

}  // namespace efEffect
