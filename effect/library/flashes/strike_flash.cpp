/*
 * Layers a spark burst and two shine flashes at one point without delay; the end colour's zero
 * alpha fades the shines out.
 */
#include "effect/library/flashes/strike_flash.h"

#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {

void SpawnStrikeFlash(const D3DXVECTOR3& position, float size) {
  SpawnHitSparkBurst(position, 0xC8C83232, 0.15f, 1.4f * size, 0.6, 0.0);
  SpawnShineFlash(position, 0xC86432, 1.5f * size, 0xC83232, 0.2, 0.0);
  SpawnShineFlash(position, 0xC86432, 2.0f * size, 0xC83232, 0.2, 0.0);
}

}  // namespace efEffect
