/*
 * Builds what is seen and heard where an arrow lands. The burst is stacked in tiers, so a higher
 * level runs the lower tiers as well, and `energy` swaps most colours from orange to blue. The
 * other function hands over to the shared hit impact. Nothing is returned, so a caller cannot move
 * or stop these effects afterwards.
 */
#include "effect/library/arrows/arrow_arrival.h"

#include <cstdint>
#include <memory>

#include "effect/effect_sound.h"
#include "effect/library/arrows/arrow_sparks.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/hits/hit_impact.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/hits/skill_hit_bursts.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {

void SpawnArrowHitBurst(const D3DXVECTOR3& position, float size, int hitLevel, bool energy, bool leafBurst) {
  const float s = size;
  SpawnHitFlash(position, energy ? 0xDC3232C8 : 0xDCC85032, 4.0f * s, 0.0);
  SpawnGlowSparkBurst(position, energy ? 0x8C6464C8 : 0x8CC86432, 0.15f, 4.4f * s, 8, 0.6, 0.0);
  SpawnHitSparksAround(position, energy ? 0xF03232C8 : 0xF0C85032, 4.8f * s, 12, 0.5f, 0.8, 0.0);
  SpawnRingFlash(position, 0x506464C8, 4.0f * s, 0.0);
  PlayEffectSound("sb023", 100);
  // Level 3 enters here too, while 0 or a negative level gets the same burst as level 1.
  if (hitLevel >= 2) {
    SpawnEmberBurst(position, energy ? 0xC86464C8 : 0xC8C86432, 4.0f * s);
    new CExplode(position + D3DXVECTOR3(0.0f, s, 0.0f), 0.0f, false, energy ? 0xDC3232C8 : 0xC8C85032, 1, true, 0.1,
                 2.5f * s, 0.0f);
    SpawnPrimitiveQuickGrow("circle_04", position, 0.6, 15.0f * s, 0xC86464C8, 5);
    PlayEffectSound("ef060", 100);
  }
  if (hitLevel >= 3) {
    // release() gives up the pointer, so the effect is not deleted when this statement ends.
    std::make_unique<CRotateHit>(position, energy ? 0xC887CDEB : 0xC8FF6446, 0.3, 7.0f * s).release();
    PlayEffectSound("ef803", 100);
  }
  // Leaves do not depend on the level.
  if (leafBurst) SpawnMapleLeafHit(position, 5.0f * s);
}

void SpawnArrowImpact(const D3DXVECTOR3& position, float size) {
  SpawnHitImpact(position, true, 3.0f * size, kNoHitAngle, kNoHitAngle, 3.0f, 6.0f * size, true, 4, 0.0);
}

}  // namespace efEffect
