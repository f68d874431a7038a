#pragma once
// The talisman skills: a paper charm ("fuda") flies from the caster. Gourai charms rise over the
// target and call lightning down; an attack charm is thrown straight at the target; hold charms
// fly to a ring round it and burst into light and smoke; the charming charms flit beside the
// caster. Each effect owns its charm and draws it itself.
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Listed at the end, on layer 2.
class CTalismanEffect : public CEffect {
 public:
  bool Draw() override;

  std::unique_ptr<CBillboard> card;  // null when it could not be made: the timeline still runs

 protected:
  CTalismanEffect();
};

class CHakutoGourai : public CTalismanEffect {
 public:
  CHakutoGourai(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float facing, double riseTime, double hangTime,
                float size);
  bool Update(double dt) override;

  // The charm point at flight fraction u.
  D3DXVECTOR3 PointAt(float u) const;

  double totalTime;
  float riseFraction;
  D3DXVECTOR3 startPoint;
  D3DXVECTOR3 endPoint;
  float size;
  float facing;

 private:
  void SpawnSparks(double e, double dt);
  void Strike() const;
};

class CHakutoAttack : public CTalismanEffect {
 public:
  CHakutoAttack(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float facing, double flightTime, float size);
  bool Update(double dt) override;

  double flightTime;
  D3DXVECTOR3 startPoint;
  D3DXVECTOR3 endPoint;
  float size;
};

class CHakutoHold : public CTalismanEffect {
 public:
  CHakutoHold(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float facing, double flightTime, double burstTime,
              float size);
  bool Update(double dt) override;

  double totalTime;
  double flightTime;
  double burstTime;
  D3DXVECTOR3 startPoint;
  D3DXVECTOR3 endPoint;
  float size;
  float facing;

 private:
  void Burst() const;
};

class CHakutoSexy : public CTalismanEffect {
 public:
  CHakutoSexy(const D3DXVECTOR3& start, const D3DXVECTOR3& end, double delay);
  bool Update(double dt) override;

  double flightTime = 0.3;
  D3DXVECTOR3 startPoint;
  D3DXVECTOR3 endPoint;
  float size = 1.0f;
  float facing = 0.0f;
};

// Three charming charms and a double ring of heart bursts round `center`.
void LaunchHakutoSexy(const D3DXVECTOR3& center, float radius);

// The facing of a charm thrown along `d`: a quarter turn either way when its x reaches its z,
// else 0 or a half turn.
float TalismanFacing(const D3DXVECTOR3& d);

// Ids 445, 446, 447 and 450.
bool RegisterTalismanArms(CEffectArmTable& arms);

}  // namespace efEffect
