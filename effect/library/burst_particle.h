#pragma once
// What the bursts share: their random amounts, a quad description over the whole texture, and
// the registration that hands a particle to its layer's manager with its texture.
#include <cstdint>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/billboard_desc.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

inline constexpr float kTwoPi = 6.2831855f;
inline constexpr int kFlashLayer = 5;
inline constexpr int kSmokeLayer = 2;
inline constexpr double kFlashLifetime = 0.2;  // seconds

// u: an amount in [0, 1].
float DrawAmount();
// u': an amount below 1.
float DrawAmountBelowOne();

// A centred description over the whole texture.
SBillboardDesc BurstDesc(const D3DXVECTOR3& position, float halfWidth, float halfHeight, uint32_t color,
                         float rotation = 0.0f);

// Registers the particle and loads its texture; null (the particle deleted) when it cannot be
// registered.
CBillboard* RegisterWithTexture(CBillboard* particle, const char* texture);
template <class Particle>
Particle* RegisterBurstParticle(std::unique_ptr<Particle> particle, const char* texture) {
  if (RegisterWithTexture(particle.get(), texture) == nullptr) return nullptr;
  return particle.release();
}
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
