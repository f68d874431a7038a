#pragma once
// Small status effects that only spawn and end by themselves: the smoke of a failed item, the
// bursts of a blinding cloud, and the streaks of a lowered status falling round the target.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Smoke trios every 0.02 s until 1.2 s, with its sounds as 0.01 s is passed.
class CBatFailItem : public CEffect {
 public:
  CBatFailItem(const D3DXVECTOR3& centre, uint32_t smokeColour, uint32_t unusedColour, float size, float riseFactor);
  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float size;
  float riseFactor;
  uint32_t smokeColour;
};

// Ten bursts of smoke: one at once, then one in each frame crossing a 0.1 s boundary.
class CBatBlind : public CEffect {
 public:
  CBatBlind(const D3DXVECTOR3& centre, float size, uint32_t colour);
  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float size;
  uint32_t colour;
  int bursts = 0;
};

// Sixty streaks, one per 0.015 s, falling through a column round the centre; SetPosition moves
// the column for the streaks still to come.
class CDowner : public CEffect {
 public:
  CDowner(const D3DXVECTOR3& centre, uint32_t colour, float height, float radius);
  void SetPosition(const D3DXVECTOR3& position) override;
  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float height;
  float radius;
  uint32_t colour;
  int streaks = 0;
};

inline constexpr int kDownerStreaks = 60;

// Forty sparkles running down a column over 0.8 s, then a blue downer.
void PlayDownerSparkles(const D3DXVECTOR3& position, float s);

// Ids 37 to 40, 355 to 359, 364, 365 and 391.
bool RegisterStatusSmokeArms(CEffectArmTable& arms);

}  // namespace efEffect
