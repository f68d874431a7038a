#pragma once
// Spinning attacks. CRotateAttack whirls round the attacker: two cones turning against each
// other, a rotating hit inside them and spark bursts every 0.1 s. CRotateBlow rises: two rings
// turning against each other, two ground shock waves and a smoke column, then wind streaks
// climbing the axis and radial sparks in the first half of its run.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectModel;

// A cone standing on its tip, turning by `turn` radians over its lifetime; kept without a mesh
// when that cannot be built.
CEffectModel* SpawnSpinCone(const D3DXVECTOR3& position, uint32_t colour, float radius, float height, float turn,
                            double lifetime);

class CRotateAttack : public CEffect {
 public:
  // Makes its two cones (the whole duration) and its rotating hit (0.3 s shorter).
  CRotateAttack(const D3DXVECTOR3& position, uint32_t sparkColour, uint32_t coneColour, uint32_t hitColour,
                double duration, float size, float hitSize);

  // A spark burst per 0.1 s; false from duration - 0.3.
  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 position;
  float size;
  uint32_t spark_colour;
};

class CRotateBlow : public CEffect {
 public:
  CRotateBlow(const D3DXVECTOR3& position, bool blue, double duration, float size, float radius);

  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 position;
  float size;
  float radius;
  uint32_t colour;
  bool blue;

 private:
  void SpawnClimbingStreak(float f);
  void SpawnBlowSpark();
};

void SpawnRotateAttack(const D3DXVECTOR3& position, float scale);
void SpawnRotateAttackDouble(const D3DXVECTOR3& position, float scale);
void SpawnRotateBlow(const D3DXVECTOR3& position, float scale);

class CEffectArmTable;

// Ids 182, 205, 240, 241, 242, 256 and 257.
bool RegisterRotateAttackArms(CEffectArmTable& arms);

}  // namespace efEffect
