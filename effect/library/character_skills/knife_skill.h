#pragma once
// The knife techniques: quick flat slash streaks over bursts of rings, glows and sparks. The
// streaks belong to CKnifeSkill, which draws three of them 0.04 s apart and ends; the launchers
// combine it with the rings, glows and sounds of each technique.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CKnifeSkill : public CEffect {
 public:
  CKnifeSkill(const D3DXVECTOR3& position, float length, uint32_t colour, float rotation, float thickness);

  // One "ball_03" streak per 0.04 s passed; false at once with the third.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float length;  // each streak stretches to it while it thins away
  uint32_t colour;
  float rotation;
  float thickness;  // the streak starts length / 20 x thickness high
  int32_t streak_count = 0;
};

void SpawnKnifeSlash(const D3DXVECTOR3& position, uint32_t colour, float scale);
void SpawnKnifeSlashRed(const D3DXVECTOR3& position, float scale);
void SpawnKnifeFinisher(const D3DXVECTOR3& position, uint32_t colour, float scale, float length, float rotation);
void SpawnKnifeStrike(const D3DXVECTOR3& position, uint32_t colour, float scale, float rotation);
// `angle` in degrees; a negative facing mirrors it.
void SpawnKnifeStrikeAt(const D3DXVECTOR3& position, float scale, float angle, float facing);
void SpawnKnifeStrikeAtOrange(const D3DXVECTOR3& position, float scale, float angle, float facing);
// The finisher's glows and rings without the streaks, everything `delay` late.
void SpawnKnifeBurst(const D3DXVECTOR3& position, float scale, double delay);
void SpawnKnifeFlurryBurst(const D3DXVECTOR3& position, float scale);
void SpawnKnifeFlurry(const D3DXVECTOR3& position, float scale);
// Four wider ring rounds and two finishers straight up.
void SpawnKnifeFlurryWide(const D3DXVECTOR3& position, float scale);
// Three strikes' rings, sounds and bursts 0.15 s apart.
void SpawnKnifeBurstRounds(const D3DXVECTOR3& position, float scale);

class CEffectArmTable;

// Ids 65, 157, 159, 203, 204, 243, 250, 251, 303, 304, 376, 398, 435, 654, 720 and 723.
bool RegisterKnifeSkillArms(CEffectArmTable& arms);

}  // namespace efEffect
