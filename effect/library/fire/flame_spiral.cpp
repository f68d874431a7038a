/*
 * Schedules a whole spiral of fires and its finale in one call, with no controller to run it
 * afterwards. Fires, rings, waves and glows are created at once and held back by a negative
 * elapsed time, and the sounds get matching delays. Tempo divides these delays but not the
 * lifetimes, and must not be 0.
 */
#include "effect/library/fire/flame_spiral.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/fire/fire.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

// Index 50 has to be the last: the radius is the root of 1 - i / 50, which is 0 there and not a
// number beyond it.
constexpr int kFlamePairs = 51;
constexpr uint32_t kSpiralSmoke = 0xA0C85032;
constexpr uint32_t kSpiralFlame = 0xC8F0321F;

void LightSpiralFire(const D3DXVECTOR3& at, bool centre, float k, double delay) {
  CFire* fire = centre ? std::make_unique<CFire>(at, 5.0f * k, 5.0f * k, 0.6f, 13.5f, 36, kSpiralSmoke, kSpiralFlame,
                                                 false, 0.04, 1.6)
                             .release()
                       : std::make_unique<CFire>(at, 1.2f * k, 1.5f * k, 0.0f, 0.0f, 0, kSpiralSmoke, kSpiralFlame,
                                                 false, 0.04, 0.7)
                             .release();
  fire->elapsed = -delay;
}

void SpiralWindRing(const D3DXVECTOR3& p, float k, float tempo) {
  const float a = (3.0f * DrawAmount() + 9.0f) * k;
  const D3DXVECTOR3 at = p + D3DXVECTOR3(0.0f, (2.5f * DrawAmount() + 0.5f) * k, 0.0f);
  const float rotation = DrawAmount() * kFullTurn;
  // At tempo 1 the rings start 2.0 to 2.2 s in, as the centre pair lights at 2.0 s.
  const double delay = (2.0 + 0.2 * RandomUnit()) / tempo;
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(at, a, a, 0x64C85032, rotation), 5, false,
                                           D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.7);
  CPrimitive* ring = RegisterWithTexture(std::move(made), "wind_00");
  if (ring == nullptr) return;
  ring->elapsed = -delay;
  // The ring spreads to three times its first size while it turns one way or the other, chosen by
  // a random bit.
  ring->sizeTrack = {MotionLerp2, EaseSqrt, {3.0f * a, 3.0f * a}, {}};
  const float rate = 0.5f * DrawAmount() + 0.5f;
  const float spin = (velkor::random_u32() & 1u) != 0 ? rate : -rate;
  ring->rotationTrack = {MotionRate1, EaseLinear, {spin}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.6f}};
}

}  // namespace

void SpawnFlameSpiral(const D3DXVECTOR3& p, float k, float tempo) {
  for (int i = 0; i < kFlamePairs; ++i) {
    const bool centre = i == kFlamePairs - 1;
    // A step is 14.4 degrees, so 25 pairs make one turn and the spiral winds round twice.
    const double phi = 1.57079637 + 0.251327425 * i;
    // The root closes the spiral slowly at first and quickly at the end: for k 1 the radius is 23
    // at i 0, 16.3 at i 25 and 3.3 at i 49.
    const float r = static_cast<float>(std::sqrt(1.0 - i / 50.0) * 23.0 * k);
    const D3DXVECTOR3 offset(r * static_cast<float>(std::cos(phi)), 0.0f, r * static_cast<float>(std::sin(phi)));
    const double delay = 0.04 * i / tempo;
    // The fires of a pair stand opposite each other; in the last pair the offset is 0 and both
    // burn at p.
    LightSpiralFire(p + offset, centre, k, delay);
    LightSpiralFire(p - offset, centre, k, delay);
  }
  for (const char* sound : {"ef063", "ef064", "ef704", "ef703", "ef077b", "ef078b", "ef929b", "ef082"}) {
    PlayEffectSound(sound, 100, 2.0 / tempo);
  }
  for (int i = 0; i < 20; ++i) SpiralWindRing(p, k, tempo);
  const D3DXVECTOR3 raised = p + D3DXVECTOR3(0.0f, 3.0f * k, 0.0f);
  for (int i = 0; i < 3; ++i) {
    CEffectModel* wave = SpawnCylinderWaveNoZ(raised, 0xC8C86432, 32.0f * k, 0xC8C85032, 0.3f, 0.5);
    if (wave != nullptr) wave->elapsed = -(2.2 + 0.05 * i) / tempo;
  }
  for (const uint32_t colour : {0x78FFFFFFu, 0x78C85032u}) {
    auto* glow = std::make_unique<CConcentrate>(&raised, colour, 5, 0.15, 0.005, 24.0f * k, 0.2f).release();
    glow->elapsed = -2.2 / tempo;
  }
  // These play while the spiral is still closing, at 0 and 0.8 s for tempo 1.
  for (int i = 0; i < 2; ++i) {
    for (const char* sound : {"ef077", "ef147", "ef148"}) PlayEffectSound(sound, 100, 0.8 * i / tempo);
  }
}

}  // namespace efEffect
