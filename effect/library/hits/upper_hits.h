#pragma once
// The hit marks of blows landing upwards or diagonally: the twinkle bomb, a small explosion that
// flashes and sprays sparkles, and the two upper hits that leave a trail of them climbing away
// under a fan of streaks. None draws itself; all are listed on layer 16.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CTwinkleBom : public CEffect {
 public:
  CTwinkleBom(const D3DXVECTOR3& position, float size, uint32_t color, float spread, double lifetime);

  // Flashes in the first update, sparkle bursts from 0.6 of the lifetime, ends at 0.9.
  bool Update(double dt) override;

  double lifetime;
  D3DXVECTOR3 position;
  float size;
  uint32_t color;
  float spread;
  bool started = false;
};

class CUpperHitEx : public CEffect {
 public:
  // Makes the ring, the smoke when rising, the spark shower and the sounds.
  CUpperHitEx(const D3DXVECTOR3& position, float facing, float scale, bool rising, bool orange);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float facing;
  float scale;
  uint32_t bomb_count = 0;
  bool rising;
  bool orange;
};

class CUpperHitEx2 : public CEffect {
 public:
  CUpperHitEx2(const D3DXVECTOR3& position, float scale, bool blue);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float scale;
  uint32_t bomb_count = 0;
  bool blue;
};

}  // namespace efEffect
