/*
 * Builds the three bottle sizes from one recipe. Each Launch function picks a blob count, timing
 * and sound count, ScaledLook turns them and the scale into a molotov_look_t, and
 * LaunchMolotovLook starts the effect from it. Going up in size, blobs become more numerous,
 * follow at shorter intervals and live longer.
 */
#include "effect/library/fire/molotov.h"

#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/fire/fire.h"

namespace efEffect {
namespace {

constexpr uint32_t kMolotovSmoke = 0xA0C85032;
constexpr uint32_t kMolotovFlame = 0xC8F0321F;
constexpr double kGroundFlashLifetime = 0.4;

molotov_look_t ScaledLook(float s, int blobs, double interval, double lifetime, float waveFactor, int sounds) {
  // The values are positional and must follow the field order of molotov_look_t. The flame size
  // grows slowly with a fixed base: s = 2 gives 0.3 + 0.1 = 0.4, while the spread is 6.
  return {0.3f + s / 20.0f, 3.0f * s, blobs, interval, lifetime, s, waveFactor * s, kMolotovSmoke, kMolotovFlame,
          sounds};
}

void GroundFlash(const char* texture, const D3DXVECTOR3& position, float halfSize, uint32_t color, double delay) {
  if (CPrimitive* flash = SpawnPrimitive(texture, position, kGroundFlashLifetime, halfSize, color, nullptr)) {
    DelayParticle(*flash, delay);
  }
}

}  // namespace

void LaunchMolotovLook(const D3DXVECTOR3& position, const molotov_look_t& look) {
  // The constructor takes these in another order than the struct holds them, so match them by name
  // when adding a field.
  std::make_unique<CMolotov>(position, look.smoke_scale, look.wave_size, look.flame_size, look.spread, look.blobs,
                             look.smoke_color, look.flame_color, false, look.flame_interval, look.flame_lifetime)
      .release();
  const char* const sounds[] = {"ef063", "ef064", "ef704", "ef703"};
  // The bound of 4 is the length of the table; a larger count plays the whole table, and zero or
  // less plays nothing.
  for (int i = 0; i < look.sounds && i < 4; ++i) PlayEffectSound(sounds[i], 100);
}

void SpawnMolotovGroundFlashes(const D3DXVECTOR3& position, float ringHalfSize, float flashHalfSize,
                               uint32_t ringColor) {
  GroundFlash("circle_11", position, ringHalfSize, ringColor, 0.1);
  // Starting 0.08 s after the first ring and living equally long, this one overlaps it for most of
  // its life.
  GroundFlash("circle_11", position, ringHalfSize, ringColor, 0.18);
  GroundFlash("circle_04", position, flashHalfSize, 0x64FFFFFF, 0.1);
}

void LaunchSmallMolotov(const D3DXVECTOR3& position, float scale) {
  LaunchMolotovLook(position, ScaledLook(scale, 12, 0.04, 1.2, 0.9f, 2));
}

void LaunchMolotov(const D3DXVECTOR3& position, float scale) {
  LaunchMolotovLook(position, ScaledLook(scale, 15, 0.035, 1.4, 1.0f, 3));
}

void LaunchLargeMolotov(const D3DXVECTOR3& position, float scale) {
  SpawnMolotovGroundFlashes(position, 4.2f * scale, 6.0f * scale, 0x64C85032);
  LaunchMolotovLook(position, ScaledLook(scale, 18, 0.03, 1.6, 1.0f, 4));
}

}  // namespace efEffect
