#pragma once
// The fixed hit marks made of glow bursts, flashes and spark fans; the flash hits turn by
// `rotation` (radians), the others ignore it.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnGlowRingHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnGlowRingSparkHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnSparkShineHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnSparkShineRingHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnRedFlashHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnRedFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation, double delay);
void SpawnPinkFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnBlueFlashHit(const D3DXVECTOR3& position, float scale, float rotation);
void SpawnBlueFlashSparkHit(const D3DXVECTOR3& position, float scale, float rotation);

}  // namespace efEffect
