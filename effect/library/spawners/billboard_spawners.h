#pragma once
// The single-particle building blocks of the effect library: a quad that grows from nothing to
// its size and fades over the last 30 % of its life, and a flat ring wave that widens and fades.
// Each returns what it made, registered, so the caller can still delay or adjust it; null when
// nothing was made.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;
class CPrimitive;

namespace efEffect {

class CEffectModel;

// A screen-facing quad drawn over the scene; its size follows EaseSqrt.
CBillboard* SpawnBillboard(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize,
                           uint32_t colour, int layer);
// The same growing by EaseRoot4: more than half its size by a tenth of its life.
CBillboard* SpawnBillboardQuickGrow(const char* texture, const D3DXVECTOR3& position, double lifetime,
                                    float halfSize, uint32_t colour, int layer);
// A depth-tested world quad on layer 5 lying flat, or standing across `facing` when one is given.
CPrimitive* SpawnPrimitive(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize,
                           uint32_t colour, const D3DXVECTOR3* facing);
// A depth-tested world quad lying flat, growing by EaseRoot4.
CPrimitive* SpawnPrimitiveQuickGrow(const char* texture, const D3DXVECTOR3& position, double lifetime,
                                    float halfSize, uint32_t colour, int layer);

// A flat "effect06" ring on layer 5 whose outer edge widens to `finalScale` by EaseSqrt, its
// inner edge at half of it; null when its mesh cannot be built.
CEffectModel* SpawnCylinderWave(const D3DXVECTOR3& position, uint32_t topColour, float finalScale,
                                uint32_t bottomColour, float textureRepeat, double lifetime);
// The same ring turned towards the camera and drawn over the scene.
CEffectModel* SpawnCylinderWaveNoZ(const D3DXVECTOR3& position, uint32_t topColour, float finalScale,
                                   uint32_t bottomColour, float textureRepeat, double lifetime);

}  // namespace efEffect

namespace efEffect {

class CEffectArmTable;

// Ids 320 and 373.
bool RegisterBillboardSpawnerArms(CEffectArmTable& arms);

}  // namespace efEffect
