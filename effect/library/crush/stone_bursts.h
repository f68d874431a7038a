#pragma once
// Pieces of the meteor, fire and catastrophe effects: sprays of particles thrown out on ballistic
// paths, the two-layer "explo_16" explosion picture, and a flying stone (a field map moved along
// a curve).
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_field_map.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// `count` billboards of `texture` thrown out of random points round the centre; none for a
// count of 0 or less. Always true.
bool SpawnParticleSpray(const char* texture, const D3DXVECTOR3& centre, float radius, float rise, float size,
                        uint32_t colour, int layer, int count, bool depthTest, double delay);
// The 4 x 4 sheet "explo_16" played once on layers 2 and 5; a negative `startElapsed` delays it.
// Always true.
bool SpawnExplosionFlash(const D3DXVECTOR3& position, bool depthTest, double lifetime, float halfSize,
                         double startElapsed);

class CCatasStone : public CEffect {
 public:
  // Invisible (scale 0) until its first update; a field map that cannot be loaded ends it then.
  CCatasStone(const char* fieldMapName, const D3DXVECTOR3& scale, const D3DXVECTOR3& position, float drop,
              float spin, double lifetime);
  ~CCatasStone() override;

  // Raised by t² × drop and turned by t × spin at t = elapsed / lifetime; false from t = 1.
  bool Update(double dt) override;

  SEffectFieldMap stage;
  double lifetime;
  D3DXVECTOR3 start;
  D3DXVECTOR3 position;
  D3DXVECTOR3 scale;
  float drop;
  float start_yaw;
  float yaw;
  float spin;

 private:
  void Place(const D3DXVECTOR3& scaling, const D3DXQUATERNION* turn);
};

}  // namespace efEffect
