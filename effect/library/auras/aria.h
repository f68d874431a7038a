#pragma once
// The chanting aura: thin light streaks converging on a point from all sides in three colours,
// with a soft ring pulsing out every 0.2 s while the rings are on.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;
struct SEffectRequest;

class CAria : public CEffect {
 public:
  // Starts one unit towards −z of `position`; plays "ef805".
  CAria(const D3DXVECTOR3& position, uint32_t outerColour, uint32_t innerColourA, uint32_t innerColourB,
        double lifetime, float size);

  void SetPosition(const D3DXVECTOR3& position) override;
  void SetScale(float scale) override;
  // The alpha of what it spawns from now on, held to 0..255.
  void SetAlive(int level) override;
  // 0 switches the rings off.
  void SetFlag(int value, int unused) override;
  bool Update(double dt) override;

  double lifetime;
  D3DXVECTOR3 position;
  float size;  // 0.75 of the size asked
  float scale = 1.0f;
  uint32_t outer_colour;  // RGB
  uint32_t inner_colours[2];
  int alpha = 255;
  bool rings = true;

 private:
  void SpawnRing();
  void SpawnStreak(uint32_t rgb, float length, float widthFactor);
};

// The aria in the colours of element 1 to 7, white for any other.
CAria* LaunchElementAria(const D3DXVECTOR3& position, int element, float size, double lifetime);
// Element trunc(`param1`), lifetime `param2` (0: 1.2 s).
CAria* LaunchRequestAria(const SEffectRequest& request);

// Ids 129, 332 and 662.
bool RegisterAriaArms(CEffectArmTable& arms);

}  // namespace efEffect
