#pragma once
// Battle heals: a double spiral of cross sparkles winding up round the target and bursting into
// a fountain at its top, with after-sparkles for the stronger heals (CHealing); and wind swirls
// round a point ending in a burst of sparks under a cross star (CPointCure).
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

class CEffectArmTable;

class CHealing : public CEffect {
 public:
  // The colour's alpha is the intensity; plays "ef071".
  CHealing(const D3DXVECTOR3& position, float radius, float height, float sizeFactor, uint32_t color,
           int afterTicks, float crossSize);
  ~CHealing() override;

  void SetPosition(const D3DXVECTOR3& position) override;
  // The intensity, held to 0..255; 0 ends the heal at its next update.
  void SetAlive(int level) override;
  bool Update(double dt) override;

  SEffectResources held;
  D3DXVECTOR3 position;
  float radius;
  float height;
  float sparkle_size;
  uint32_t rgb;
  int intensity;
  bool with_sound = true;
  double after_time = 0.0;
  int after_ticks;
  int after_done = 0;
  float cross_size;

 private:
  CBillboard* SpawnSparkle(const D3DXVECTOR3& at);
  void Burst();
  void AfterSparkles();
};

class CPointCure : public CEffect {
 public:
  // Plays "ef70z".
  CPointCure(const D3DXVECTOR3& position, float scale, uint32_t color, bool withStar, float crossScale);

  void SetPosition(const D3DXVECTOR3& position) override;
  // The colour's alpha, held to 0..255.
  void SetAlive(int level) override;
  // Ends in its burst frame at 0.4 s.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float scale;
  uint32_t color;
  bool with_star;
  float cross_scale;

 private:
  void SpawnSwirl();
  void Burst();
};

// Ids 21, 22, 91, 213, 214, 515 to 526, 618, 619 and 689 to 696.
bool RegisterHealingArms(CEffectArmTable& arms);

}  // namespace efEffect
