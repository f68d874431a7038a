#pragma once
// The combo burst at a unit's feet: a ground disc flash, streaks shooting up and out of a ring,
// four light pillars rising and flattening, and three lower tubes spreading like shock rings.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CCombo : public CEffect {
 public:
  CCombo(const D3DXVECTOR3& position, uint32_t mainColour, uint32_t secondColour, bool announce, int particleLayer,
         float size);

  // Ends with the update that raises the fourth pillar.
  bool Update(double dt) override;

  double duration = 0.35;
  D3DXVECTOR3 position;  // 0.3 above the given point
  float size;
  uint32_t main_colour;
  uint32_t second_colour;
  int particle_layer;
  int pillar_count = 0;
  int ring_count = 0;
  bool announce;
  bool started = false;

 private:
  void SpawnDisc();
  void SpawnStreak();
  void SpawnPillar();
  void SpawnRing();
};

// Ids 6, 7, 8, 10, 178, 179, 331 and 671.
bool RegisterComboArms(CEffectArmTable& arms);

}  // namespace efEffect
