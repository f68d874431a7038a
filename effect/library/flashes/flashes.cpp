/*
 * Composes flashes from short-lived quads that run on their own once spawned. The public functions
 * choose textures, sizes and tints, then hand each layer its tracks and a delay; SpawnCircleFlash
 * reuses SpawnShineFlash and the ring helper. A layer that fails to spawn is skipped and the
 * others still play.
 */
#include "effect/library/flashes/flashes.h"

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr uint32_t kOrangeShine = 0xC86432;
constexpr uint32_t kRedShineEnd = 0x00C83232;

void SpawnRings(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize, uint32_t color,
                int count, double delay) {
  for (int i = 0; i < count; ++i) {
    CBillboard* ring = SpawnBillboard(texture, position, lifetime, halfSize, HalfAlpha(color), kFlashLayer);
    // Rings share one lifetime and differ just in their start: with a delay of 0.1, three rings
    // begin at 0.1, 0.15 and 0.2 s.
    if (ring != nullptr) DelayParticle(*ring, delay + 0.05 * i);
  }
}

}  // namespace

void SpawnShineFlash(const D3DXVECTOR3& position, uint32_t color, float scale, uint32_t endColor, double lifetime,
                     double delay) {
  // Unpacks one byte of the ARGB colour to 0..1. The track wants red, green, blue, alpha, so
  // 0x00C83232 becomes about 0.78, 0.20, 0.20, 0, and the zero alpha fades the glow out.
  const auto fraction = [endColor](int shift) { return static_cast<float>((endColor >> shift) & 0xFF) / 255.0f; };
  const float end[4] = {fraction(16), fraction(8), fraction(0), fraction(24)};
  const struct {
    const char* texture;
    float size;
    float rotation;
    uint32_t alpha;
  } layers[] = {{"shine_00", 0.6f, 0.0f, 0xC8}, {"shine_00", 1.4f, 0.1f, 0x64}, {"ball_03", 0.4f, 0.0f, 0xF0}};
  // The caller's alpha is cleared before each layer puts in its own; without the mask the two
  // would mix. 0xC86432 with layer alpha 0x64 gives 0x64C86432.
  const uint32_t rgb = color & 0x00FFFFFFu;
  for (const auto& layer : layers) {
    const float half = layer.size * scale;
    CBillboard* shine =
        SpawnFlashQuad(WholeTextureDesc(position, half, half, rgb | (layer.alpha << 24), layer.rotation), lifetime, layer.texture);
    if (shine == nullptr) continue;
    shine->colorTrack = {MotionLerp4, EaseLinear, {end[0], end[1], end[2], end[3]}, {}};
    DelayParticle(*shine, delay);
  }
}

void SpawnHitFlash(const D3DXVECTOR3& position, uint32_t color, float scale, double delay) {
  const struct {
    const char* texture;
    float size;
  } glows[] = {{"ball_02", 0.4f}, {"ball_02", 0.9f}, {"hit1", 1.2f}};
  for (const auto& glow : glows) {
    SpawnGrowingGlow(glow.texture, position, color, 0.0f, EaseSqrt, glow.size * scale, glow.size * scale, kFlashLifetime,
                     delay);
  }
}

void SpawnRingFlash(const D3DXVECTOR3& position, uint32_t color, float scale, double delay) {
  SpawnRings("circle_11", position, 0.4, 1.5f * scale, color, 2, delay);
}

void SpawnCircleFlash(const D3DXVECTOR3& position, uint32_t color, float scale, int ringCount, float flashFactor,
                      double delay) {
  // flashFactor resizes these shines but not the rings, which follow scale alone. With ringCount 2
  // the whole flash is 6 shine quads and 4 rings.
  SpawnShineFlash(position, kOrangeShine, 1.5f * scale * flashFactor, kRedShineEnd, kFlashLifetime, delay);
  SpawnShineFlash(position, kOrangeShine, 2.0f * scale * flashFactor, kRedShineEnd, kFlashLifetime, delay);
  SpawnRings("circle_11", position, 0.3, 1.5f * scale, color, ringCount, delay);
  SpawnRings("circle_30", position, 0.3, 2.8f * scale, color, ringCount, delay);
}

void SpawnGlowFlash(const D3DXVECTOR3& position, uint32_t coreColor, float scale, float rotation,
                    uint32_t haloColor, float stretch, bool withStreaks, double delay) {
  // Halos take the full stretch in length but only 30% of the excess in width: stretch 2 widens by
  // 1.3. At 1 or below the width stays as it is and only the length shrinks.
  const float widen = stretch > 1.0f ? 1.0f + 0.3f * (stretch - 1.0f) : 1.0f;

  // The line starts wide with no length and ends long with no width, which makes it shoot out and
  // thin away.
  CBillboard* line = SpawnFlashQuad(WholeTextureDesc(position, 0.3f * scale * stretch, 0.0f, coreColor, rotation),
                                    kFlashLifetime, "ball_03");
  if (line != nullptr) {
    SetSizeTrack(*line, EaseLinear, 0.0f, 5.0f * scale);
    SetEnvelope(*line, 0.1f, 0.7f);
    DelayParticle(*line, delay);
  }

  const struct {
    const char* texture;
    float size;
  } halos[] = {{"ball_02", 0.4f}, {"ball_02", 0.9f}, {"hit1", 1.2f}};
  for (const auto& halo : halos) {
    SpawnGrowingGlow(halo.texture, position, haloColor, rotation, EaseSqrt, halo.size * scale * widen,
                     halo.size * scale * stretch, kFlashLifetime, delay);
  }

  if (!withStreaks) return;
  const float streakScale = 1.5f * scale;
  for (int i = 0; i < 2; ++i) {
    SBillboardDesc desc = WholeTextureDesc(position, 0.2f * streakScale * stretch, 0.0f, HalfAlpha(haloColor), rotation);
    // The differing pivots, 2.5 and 3.0, set the two streaks at different distances from the
    // centre so they don't coincide.
    desc.pivotY = 2.5f + 0.5f * static_cast<float>(i);
    CBillboard* streak = SpawnFlashQuad(desc, kFlashLifetime, "hit2");
    if (streak == nullptr) continue;
    // Each streak narrows to a third of its starting width while it lengthens from zero to
    // streakScale.
    SetSizeTrack(*streak, EaseLinear, 0.2f * streakScale * stretch / 3.0f, streakScale);
    SetEnvelope(*streak, 0.0f, 0.7f);
    DelayParticle(*streak, delay + 0.05 * i);
  }
}

}  // namespace efEffect
