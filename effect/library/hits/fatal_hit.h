#pragma once
// The fatal hit: white and coloured rings, two "hit1" bursts, a spark burst and
// three pairs of crossed light streaks thrown one pair every 0.04 s.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CFatalHit : public CEffect {
 public:
  CFatalHit(const D3DXVECTOR3& centre, float length, uint32_t colour, float angleOffset, float thickness);

  // A pair of streaks per 0.04 s boundary crossed; false with the third pair,
  // at once.
  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float length;  // the width every streak stretches to
  uint32_t colour;
  float angleOffset;
  float thickness;
  int32_t waves = 0;

 private:
  void ThrowPair();
};

// The alphas derived from the hit's colour, each by integer division of its
// alpha byte A: the rings A / 2, the "hit1" bursts 4 (A / 5), the streaks 3 (A
// / 5); the colour part kept.
struct fatal_hit_colours_t {
  uint32_t ring;
  uint32_t burst;
  uint32_t streak;
};
fatal_hit_colours_t FatalHitColours(uint32_t argb);

void PlayFatalHit(const D3DXVECTOR3& position, uint32_t colour, float scale);

}  // namespace efEffect
