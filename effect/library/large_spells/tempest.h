#pragma once
// The tempest spell (id 427): after a 0.8 s wait an "eftest_tornad" model is revealed from the
// ground, lightning strikes inside it and stones fall round it while the field darkens; it
// fades away again and ends at 7 s. It holds the effect camera while it lives.
#include "effect/effect.h"
#include "effect/resources/effect_field_map.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CTempest : public CEffect {
 public:
  // Without the model it ends at its first update.
  CTempest(const D3DXVECTOR3& position, float size);
  ~CTempest() override;

  bool Update(double dt) override;

  SEffectFieldMap stage;
  D3DXVECTOR3 position;
  float size;
  float radius = 0.0f;  // half the model box's horizontal diagonal, scaled
  float height = 0.0f;  // the model box's height, scaled
  D3DXPLANE ground{0.0f, 0.0f, 0.0f, 0.0f};

 private:
  void Band(float top, float bottom);
  void Strike();
  void DropStone();
};

}  // namespace efEffect
