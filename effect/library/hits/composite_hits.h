#pragma once
// The fixed hit marks made of glow bursts, flashes and spark fans; the flash hits turn by
// `rotation` (radians), the others ignore it.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnGlowRingHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnGlowRingSparkHit(const D3DXVECTOR3& position, float scale, float rotation);
// The same hit in a glow colour and a flash colour of the caller's.
void SpawnColouredGlowRingSparkHit(const D3DXVECTOR3& position, float scale, uint32_t glow, uint32_t flash);
void SpawnSparkShineHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnSparkShineRingHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnRedFlashHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnRedFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation, double delay);
void SpawnPinkFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnBlueFlashHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnBlueFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation);

}  // namespace efEffect
