#pragma once
// A lasting seal: a slowly turning yin-yang symbol, pulse rings swelling out of it, streaks of
// light rising around it and motes drifting up. It ignores every setter and never ends by
// itself; whoever holds it deletes it, and the quads it made finish their own lives.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CYinyang : public CEffect {
 public:
  CYinyang(const D3DXVECTOR3& centre, float scale);

  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float scale;
  bool ringToggle = false;
  bool streakToggle = false;
  bool moteToggle = false;
};

// Listed at once; the caller holds it.
CYinyang* PlayYinyang(const D3DXVECTOR3& centre, float scale);

}  // namespace efEffect
