/*
 * Builds each hit mark by laying a few shared spawners over one another at one point, with fixed
 * colours and with sizes that are multiples of the scale. No state is kept here: a call starts the
 * parts and returns. Two local helpers hold the parts that several marks have in common, and the
 * red one also carries a delay for marks that must start late.
 */
#include "effect/library/hits/composite_hits.h"

#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {
namespace {

// Two flashes of the same colours lie on one point, the second larger: scale 2 gives sizes 3 and
// 4.
void SpawnOrangeShinePair(const D3DXVECTOR3& position, float scale) {
  SpawnShineFlash(position, 0xC86432, 1.5f * scale, 0x00C83232, 0.2, 0.0);
  SpawnShineFlash(position, 0xC86432, 2.0f * scale, 0x00C83232, 0.2, 0.0);
}

// Both parts get the same delay, so a late mark still starts as one.
void SpawnRedFlashHitAfter(const D3DXVECTOR3& position, float scale, float rotation, double delay) {
  SpawnGlowFlash(position, 0xA0C85032, scale, rotation, 0xDCC85032, 1.2f, true, delay);
  SpawnGlowSparkBurst(position, 0x8CC86432, 0.15f, 1.1f * scale, 8, 0.6, delay);
}

}  // namespace

void SpawnGlowRingHit(const D3DXVECTOR3& position, float scale, float) {
  SpawnSmallGlowBurst(position, 0xC8C86432, 1.5f * scale);
  SpawnCircleFlash(position, 0xF0C85032, scale, 1, 1.4f, 0.0);
}

void SpawnGlowRingSparkHit(const D3DXVECTOR3& position, float scale, float) {
  SpawnColouredGlowRingSparkHit(position, scale, 0xC8C86432, 0xF0C83232);
}

// The flash colour serves the circle and the sparks alike; the glow colour tints only the burst.
void SpawnColouredGlowRingSparkHit(const D3DXVECTOR3& position, float scale, uint32_t glow, uint32_t flash) {
  SpawnSmallGlowBurst(position, glow, scale);
  SpawnCircleFlash(position, flash, scale, 2, 1.4f, 0.0);
  SpawnHitSparksAround(position, flash, 1.2f * scale, 12, 1.0f, 0.8, 0.0);
}

void SpawnSparkShineHit(const D3DXVECTOR3& position, float scale, float) {
  SpawnHitSparkBurst(position, 0xC8C83232, 0.15f, 1.4f * scale, 0.6, 0.0);
  SpawnOrangeShinePair(position, scale);
}

void SpawnSparkShineRingHit(const D3DXVECTOR3& position, float scale, float) {
  SpawnHitSparkBurst(position, 0xC8C86432, 0.1f, scale, 1.0, 0.0);
  SpawnOrangeShinePair(position, scale);
  SpawnHitSparksAround(position, 0xF0C83232, 1.2f * scale, 12, 1.0f, 0.8, 0.0);
}

void SpawnRedFlashHit(const D3DXVECTOR3& position, float scale, float rotation) {
  SpawnRedFlashHitAfter(position, scale, rotation, 0.0);
}

// The delay must reach the sparks as well as the shared flash, or they would run ahead of it; the
// rings of a ground slam rely on this.
void SpawnRedFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation, double delay) {
  SpawnRedFlashHitAfter(position, scale, rotation, delay);
  SpawnHitSparksAround(position, 0xF0C85032, 1.2f * scale, 12, 0.5f, 0.8, delay);
}

void SpawnPinkFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation) {
  SpawnGlowFlash(position, 0x78DC4669, scale, rotation, 0xC8DC4669, 2.0f, false, 0.0);
  SpawnGlowSparkBurst(position, 0x8CC86496, 0.3f, 1.1f * scale, 6, 0.6, 0.0);
  SpawnHitSparksAround(position, 0xF0C83232, 1.2f * scale, 12, 0.5f, 0.8, 0.0);
}

void SpawnBlueFlashHit(const D3DXVECTOR3& position, float scale, float rotation) {
  SpawnGlowFlash(position, 0x8C5A5AE6, scale, rotation, 0xC85A5AE6, 1.0f, true, 0.0);
  SpawnGlowSparkBurst(position, 0x8C6464C8, 0.15f, 0.8f * scale, 4, 0.6, 0.0);
}

void SpawnBlueFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation) {
  SpawnGlowFlash(position, 0x8C5A5AE6, scale, rotation, 0xC85A5AE6, 1.0f, true, 0.0);
  SpawnGlowSparkBurst(position, 0x8C6464C8, 0.15f, 1.1f * scale, 8, 0.6, 0.0);
  SpawnHitSparksAround(position, 0xF03232C8, 1.2f * scale, 12, 0.5f, 0.8, 0.0);
}

}  // namespace efEffect
