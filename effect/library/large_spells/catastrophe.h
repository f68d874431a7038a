#pragma once
// The catastrophe spell (id 426): space stones rain on a wide disc round the target for 4.4 s
// while stone impacts and explosion flashes burst over it; it holds the effect camera while it
// lives. Also the falling space stone it shares with the tempest.
#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CCatastrophe : public CEffect {
 public:
  CCatastrophe(const D3DXVECTOR3& position, float size);
  ~CCatastrophe() override;

  bool Update(double dt) override;

  SEffectResources resources;
  D3DXVECTOR3 position;
  float size;
  D3DXPLANE ground;
  int impact_count = 0;  // its parity picks each impact's variant

 private:
  void DropStone();
  void Impact();
};

// A space stone ("space_stone01" or "02" by a random bit) falling `drop` onto `landing`, then
// "ef073" or "ef060" by another bit.
void DropSpaceStone(const D3DXVECTOR3& landing, float a, float b, float drop, double lifetime);

class CEffectArmTable;

// Ids 426, 427, 428 and 679.
bool RegisterCatastropheArms(CEffectArmTable& arms);

}  // namespace efEffect
