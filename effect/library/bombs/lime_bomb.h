#pragma once
// The lime bomb: a green magic circle contracts and turns orange, releases 33 smouldering fires
// at 30 % of its time, and each fire flares into a meteor that hops up (or, the centre one, drops
// from the sky) and explodes where it stood.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectBeam;

class CLimeBomb : public CEffect {
 public:
  // Lays the magic circle, which lives the whole duration.
  CLimeBomb(const D3DXVECTOR3& centre, float size, double duration);

  // A second circle at 0.2 D; the fires at 0.3 D, and the end.
  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 centre;
  float size;

 private:
  void ReleaseFires();
};

class CLimeBombFire : public CEffect {
 public:
  CLimeBombFire(double burstTime, const D3DXVECTOR3& centre, float size, bool quiet, bool loud);

  // Sparks per 0.05 s unless quiet, a glow at burstTime - 0.5, the meteor at burstTime.
  bool Update(double dt) override;

  double burstTime;
  D3DXVECTOR3 centre;
  float size;
  bool quiet;
  bool loud;
};

class CLimeBombMeteo : public CEffect {
 public:
  // Makes the trail with its head and, when loud, plays the launch.
  CLimeBombMeteo(double fallTime, const D3DXVECTOR3& centre, float height, bool fromSky, bool loud, float size);

  // The impact at fallTime; the head's path and trail until then; false trailLife after it.
  bool Update(double dt) override;

  double fallTime;
  double trailLife = 0.6;
  D3DXVECTOR3 centre;
  float size;
  float height;
  bool fromSky;
  bool loud;
  // Listed on its own and kept past its end while the meteor holds it, so it never goes away
  // under the meteor; handed back to the list when the meteor ends.
  CEffectBeam* trail = nullptr;

 private:
  void MakeTrail();
  void Impact();
  void DropTrailIfEnded();
  void HandTrailBack();
};

// Id 211: a chant glow, then the bomb.
void LaunchLimeBomb(const D3DXVECTOR3& position);

}  // namespace efEffect
