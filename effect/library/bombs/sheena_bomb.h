#pragma once
// The sheena bomb, the ice counterpart of the lime bomb: three dark-blue circles slide together
// and turn violet, then release blue fires that only sparkle and seven ice crushes bursting out of
// the ground one after another, the last and largest with the shattering sounds.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CSheenaBomb : public CEffect {
 public:
  // Makes the three circles at once.
  CSheenaBomb(const D3DXVECTOR3& centre, float size, double duration);

  // The second circle at 0.2 of the duration; the fires and crushes at 0.3, then false.
  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 centre;
  float size;

 private:
  void Release();
};

class CSheenaBombFire : public CEffect {
 public:
  CSheenaBombFire(double burstTime, const D3DXVECTOR3& centre, float size, uint32_t colour);

  // A rising spark per 0.05 s until the burst time, then false.
  bool Update(double dt) override;

  double burstTime;
  D3DXVECTOR3 centre;
  float size;
  uint32_t colour;
};

class CCrushIce : public CEffect {
 public:
  // Holds "ice_00", "cross_00" and "wind_00" while it lives.
  CCrushIce(const D3DXVECTOR3& base, const D3DXVECTOR3& axis, float size, bool final, double riseTime);
  ~CCrushIce() override;

  // The crystal, frost rings, glows and sparkles once, in the first update crossing 0.01 s; false
  // at riseTime once they are made, the final crush with its sounds.
  bool Update(double dt) override;

  SEffectResources held;
  double riseTime;
  D3DXVECTOR3 base;
  D3DXVECTOR3 axis;
  D3DXVECTOR3 side;
  float size;
  int32_t spawned = 0;
  bool final;

 private:
  void Spawn();
};

// Id 212.
bool RegisterSheenaBombArms(CEffectArmTable& arms);

}  // namespace efEffect
