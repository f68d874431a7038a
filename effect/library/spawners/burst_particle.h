#pragma once
// What the bursts share beyond the spawners' common steps (particle_making.h): their layers, the
// flash quad drawn over the scene, the glow growing out of nothing, and the tracks they set.
#include <cstdint>

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/particle_making.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

inline constexpr int kFlashLayer = 5;
inline constexpr int kSmokeLayer = 2;
inline constexpr double kFlashLifetime = 0.2;  // seconds

// A billboard on the flash layer drawn over the scene; null when it cannot be registered.
CBillboard* SpawnFlashQuad(const SBillboardDesc& desc, double lifetime, const char* texture);

// A flash-layer billboard growing out of nothing to (width, height) along `ease`, at full alpha
// until it fades over the last 30 %; null when it cannot be registered.
CBillboard* SpawnGrowingGlow(const char* texture, const D3DXVECTOR3& position, uint32_t color, float rotation,
                             EaseFn ease, float width, float height, double lifetime, double delay);

// alpha = the colour's alpha rising over the first fraction `fadeIn` of the life, falling from
// `fadeOutStart` on.
void SetEnvelope(CBillboard& particle, float fadeIn, float fadeOutStart);
// The half size eased from the description's to (width, height).
void SetSizeTrack(CBillboard& particle, EaseFn ease, float width, float height);
// A start delay of `delay` seconds.
void DelayParticle(CBillboard& particle, double delay);

// The colour with its alpha byte halved.
uint32_t HalfAlpha(uint32_t argb);

}  // namespace efEffect
