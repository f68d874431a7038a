/*
 * Makes quads drawn over the scene and sets the tracks that shape them. SpawnGrowingGlow chains
 * the pieces: a zero-sized quad is registered, then given its size track, envelope and delay. The
 * setters overwrite a track whole, so the last call wins.
 */
#include "effect/library/spawners/burst_particle.h"

#include <memory>

#include "effect/motion.h"

namespace efEffect {

CBillboard* SpawnFlashQuad(const SBillboardDesc& desc, double lifetime, const char* texture) {
  CBillboard* quad = RegisterWithTexture(std::make_unique<CBillboard>(desc, kFlashLayer, lifetime), texture);
  if (quad != nullptr) quad->depthTest = false;
  return quad;
}

CBillboard* SpawnGrowingGlow(const char* texture, const D3DXVECTOR3& position, uint32_t color, float rotation,
                             EaseFn ease, float width, float height, double lifetime, double delay) {
  CBillboard* glow = SpawnFlashQuad(WholeTextureDesc(position, 0.0f, 0.0f, color, rotation), lifetime, texture);
  if (glow == nullptr) return nullptr;
  SetSizeTrack(*glow, ease, width, height);
  SetEnvelope(*glow, 0.0f, 0.7f);
  DelayParticle(*glow, delay);
  return glow;
}

void SetEnvelope(CBillboard& particle, float fadeIn, float fadeOutStart) {
  particle.alphaTrack = {MotionEnvelope1, EaseLinear, {fadeIn}, {fadeOutStart}};
}

void SetSizeTrack(CBillboard& particle, EaseFn ease, float width, float height) {
  particle.sizeTrack = {MotionLerp2, ease, {width, height}, {}};
}

// This replaces the clock rather than adding to it, so two delays do not add up.
void DelayParticle(CBillboard& particle, double delay) { particle.elapsed = -delay; }

// The shift drops the odd bit: 0xC8 becomes 0x64 and 0xFF becomes 0x7F. The colour bytes pass
// through.
uint32_t HalfAlpha(uint32_t argb) { return (argb & 0x00FFFFFFu) | (((argb >> 24) >> 1) << 24); }

}  // namespace efEffect
