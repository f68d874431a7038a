#pragma once
// The iceberg spell (id 425): an "ice04" model rises out of the ground in a shower of ice
// glitter, frost rings gather round its top, and after the cracking it shatters towards the
// viewer in streaks, shards and mist. It holds the effect camera while it lives.
#include "effect/effect.h"
#include "effect/resources/effect_field_map.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CIceberg : public CEffect {
 public:
  // Without the model it plays only its opening sound and ends at its first update.
  CIceberg(const D3DXVECTOR3& position, const D3DXVECTOR3& modelScale, float size);
  ~CIceberg() override;

  bool Update(double dt) override;

  SEffectFieldMap stage;
  D3DXVECTOR3 position;  // the foot of the iceberg
  float size;
  float width;   // 70 x the model's x scale: the reach of the frost rings and the mist
  float height;  // 60 x the model's y scale: the height of its top
  int spare = 0;

 private:
  D3DXVECTOR3 Top() const { return position + D3DXVECTOR3(0.0f, height, 0.0f); }
  void Impact();
  void Grow(double t, double dt);
  void GatherAtTop();
  void FrostRing();
  void Shatter();
  void Mist(double t, double dt);
};

class CEffectArmTable;

// Id 425.
bool RegisterIcebergArms(CEffectArmTable& arms);

}  // namespace efEffect
