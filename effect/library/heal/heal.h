#pragma once
// Heals that surround a unit with small billboards: a rising double helix of crosses or balls
// (CHeal), whose cross form bursts from the helix top and may go on sparkling, and a short rain
// of falling crosses (CSimpleHeal).
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CHeal : public CEffect {
 public:
  CHeal(const D3DXVECTOR3& position, uint32_t color, int sparkleTicks, bool crosses, float spread, float particleSize);
  ~CHeal() override;

  void SetPosition(const D3DXVECTOR3& position) override;
  // 0 ends the heal at its next update.
  void SetAlive(int level) override;
  bool Update(double dt) override;

  SEffectResources held;
  int phase = 0;  // 0: helix; 1: sparkles
  D3DXVECTOR3 position;
  float spread;
  float particle_size;
  uint32_t color;
  uint32_t rgb;
  int alpha;
  int sparkle_ticks;
  int sparkle_count = 0;
  bool crosses;
  bool stopped = false;

 private:
  void SpawnHelixParticle(float x, float y, float z);
  void Burst();
  bool Sparkle(double dt);
};

// 0.4 s of crosses falling round the unit, with two ticks of sparkles; built unregistered.
class CSimpleHeal : public CEffect {
 public:
  CSimpleHeal(const D3DXVECTOR3& position, float particleSize, uint32_t rgb, int alpha, int sparkleTicks);

  void SetPosition(const D3DXVECTOR3& position) override;
  // 0 ends the heal at its next update.
  void SetAlive(int level) override;
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float particle_size;
  uint32_t rgb;
  int alpha;
  int sparkle_ticks;
  int sparkle_count = 0;
  bool stopped = false;
};

// Between about half and all of the alpha byte (0..255), as a fraction: a sparkle's alpha peak.
float DrawSparkleAlpha(int alphaByte);
// Loads "cross_00", "cross_01" and "circle_01" into `held`.
void HoldHealTextures(SEffectResources& held);

// Two twinkling cross sparkles on a shell of `spread` round the point 2.5 × `spread` above the feet.
void SpawnHealSparklePair(const D3DXVECTOR3& feet, float spread, uint32_t rgb, float particleSize);

// Ids 281, 318, 319, 348 and 349.
bool RegisterHealArms(CEffectArmTable& arms);

}  // namespace efEffect
