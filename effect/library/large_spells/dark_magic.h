#pragma once
// Dark magic: pale and violet glows swell at the centre while motes are drawn in, then a violet
// ring flashes, small black holes pop up one after another on a disc facing the viewer and a
// large one opens at the centre. And the dark ring burst: rings, sparks and glows thrown out.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CDarkMagic : public CEffect {
 public:
  // Listed at once; gathers (glows, motes and sounds) from the start.
  CDarkMagic(const D3DXVECTOR3& centre, bool heavy, int holeCount, bool grand, double gatherTime, float size);

  // The burst in the update crossing the gathering time, and then false.
  bool Update(double dt) override;

  double gatherTime;
  D3DXVECTOR3 centre;
  float size;
  bool heavy;
  int holeCount;
  bool grand;

 private:
  void Gather();
  void Burst();
};

// The turn of the up axis onto the view direction v, about (v.z, 0, -v.x); about (-1, 0, 0) when
// v is (nearly) vertical, and by pi minus the angle when v looks down.
D3DXMATRIX DarkDiscTurn(const D3DXVECTOR3& view);

// Id 676.
void PlayDarkRingBurst(const D3DXVECTOR3& position, float scale);

// Ids 345, 346, 347, 459 and 676.
bool RegisterDarkMagicArms(CEffectArmTable& arms);

}  // namespace efEffect
