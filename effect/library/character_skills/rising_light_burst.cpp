/*
 * Throws up a burst of light round a point: a ring trio and a rotating blow at the centre, then
 * forty red streaks and forty orange sparks rising from random places on the ground round it. Both
 * kinds go through one helper for the upright billboard and another for the climb, and differ in
 * texture, size, life and height. All lengths scale with `s`, while times do not. A streak that
 * cannot be registered is skipped and the loop goes on.
 */
#include "effect/library/character_skills/rising_light_burst.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

// Start values of one streak. `fade_out` is the fraction of the lifetime at which fading begins:
// 0.7 of a 0.5 s life is 0.35 s.
struct light_burst_streak_t {
  const char* texture;
  D3DXVECTOR3 at;
  float half_width, half_height;
  uint32_t colour;
  double lifetime;
  float fade_out;
};

// An upright streak turned towards the camera; null when it cannot be registered.
CPrimitive* SpawnLightBurstStreak(const light_burst_streak_t& streak) {
  const SBillboardDesc desc = WholeTextureDesc(streak.at, streak.half_width, streak.half_height, streak.colour, 0.0f);
  auto made = std::make_unique<CPrimitive>(desc, 5, true, D3DXVECTOR3(0.0f, 1.0f, 0.0f), streak.lifetime);
  made->faceCameraAroundAxis = true;
  CPrimitive* registered = RegisterWithTexture(std::move(made), streak.texture);
  if (registered == nullptr) return nullptr;
  SetEnvelope(*registered, 0.2f, streak.fade_out);
  registered->depthTest = false;
  return registered;
}

// The track runs to an absolute point, so the top is worked out from the streak's own start
// position, and x and z are repeated to keep the climb vertical.
void RiseLightBurstStreak(CPrimitive& streak, float height) {
  const D3DXVECTOR3 top = streak.desc.position + D3DXVECTOR3(0.0f, height, 0.0f);
  streak.positionTrack = {MotionLerp3, EaseLinear, {top.x, top.y, top.z}, {}};
}

D3DXVECTOR3 LightBurstRingPoint(const D3DXVECTOR3& p, float r, float theta) {
  return p + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
}

// 255 from 1 up, 0 from 0 down, else rounded.
uint32_t LightBurstAlphaByte(float a) {
  // The limits matter because the result is shifted into the top byte of a colour: a value over
  // 255 would lose its high bits, and a negative float has no defined conversion to unsigned.
  if (a >= 1.0f) return 255;
  if (a <= 0.0f) return 0;
  return static_cast<uint32_t>(a * 255.0f + 0.5f);
}

}  // namespace

void SpawnRisingLightBurst(const D3DXVECTOR3& p, float s) {
  SpawnRingTrio(p, 3.75f * s, 0x64C86432, true);
  new CRotateBlow(p, false, 0.9, s / 3.0f, s);
  for (int i = 0; i < 40; ++i) {
    const float theta = kFullTurn * DrawBelowOne();
    const float r = velkor::draw_uniform_real({0.5f * s, s});
    CPrimitive* streak = SpawnLightBurstStreak(
        {"ball_03", LightBurstRingPoint(p, r, theta), 0.03f * s, 0.25f * s, 0xC8C83232, 0.5, 0.7f});
    if (streak == nullptr) continue;
    // The width target equals the starting width, so the streak only doubles in height, from 0.25
    // to 0.5 times s, as it climbs.
    SetSizeTrack(*streak, EaseLinear, 0.03f * s, 0.5f * s);
    RiseLightBurstStreak(*streak, 6.0f * s);
    // A random delay for each streak turns the forty into a steady stream instead of one volley; a
    // draw of 0.5 waits 0.4 s.
    DelayParticle(*streak, 0.8 * RandomUnit());
  }
  for (int i = 0; i < 40; ++i) {
    const double lifetime = 0.3 + 0.15 * RandomUnit();
    // The factor 0.5 turns a full width into a half width. For s = 1 and a draw of 0.5 it is (0.02
    // + 0.02) × 0.5 = 0.02.
    const float halfWidth = (0.04f * DrawAmount() + 0.02f) * 0.5f * s;
    const float halfHeight = (0.8f * DrawAmount() + 0.8f) * 0.5f * s;
    const float theta = kFullTurn * DrawBelowOne();
    const float r = velkor::draw_uniform_real({0.7f * s, 1.4f * s});
    // The shift binds tighter than the or, so the alpha lands above the fixed RGB. A draw of 0.5
    // gives 0.8, which becomes 204 and the colour 0xCCC85032.
    const uint32_t colour = LightBurstAlphaByte(0.4f * DrawAmount() + 0.6f) << 24 | 0xC85032u;
    CPrimitive* spark = SpawnLightBurstStreak(
        {"effect06", LightBurstRingPoint(p, r, theta), halfWidth, halfHeight, colour, lifetime, 0.8f});
    if (spark == nullptr) continue;
    RiseLightBurstStreak(*spark, (1.5f * DrawAmount() + 3.0f) * s);
    DelayParticle(*spark, 0.8 * RandomUnit());
  }
  for (const char* sound : {"ef909", "ef933", "ef044", "ef703", "ef061", "ef810"}) PlayEffectSound(sound, 100);
  // Plays this sound a second time, 0.3 s after the one in the list above.
  PlayEffectSound("ef810", 100, 0.3);
  for (const char* sound : {"ef931", "ef077"}) PlayEffectSound(sound, 100);
}

}  // namespace efEffect
