/*
 * Launches three ring effects, each a stack of flat rings at three heights over a point. The play
 * functions do their work in one go: they register the rings, give them tracks and an envelope,
 * and queue the sounds with delays. From then on the easings, fed the share of life gone, shape
 * the motion. Sound delays are matched by hand to the easing breakpoints times the ring's life, so
 * change them together.
 */
#include "effect/library/status/ring_marks.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"

namespace efEffect {
namespace {

constexpr int kRingMarkLayer = 5;
constexpr double kRingStackLife = 1.3999999761581421;

// Null when the ring is refused, so callers must check before setting tracks. The axis given is
// straight up.
CPrimitive* SpawnMarkRing(const D3DXVECTOR3& at, float s, uint32_t colour, double lifetime, const char* texture) {
  return RegisterWithTexture(std::make_unique<CPrimitive>(WholeTextureDesc(at, s, s, colour, 0.0f), kRingMarkLayer,
                                                          false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime),
                             texture);
}

// Heights step by a quarter of the scale: with s = 2 the rings sit 0, 0.5 and 1 above the
// position.
D3DXVECTOR3 StackPoint(const D3DXVECTOR3& position, float s, int i) {
  return position + D3DXVECTOR3(0.0f, 0.25f * s * static_cast<float>(i), 0.0f);
}

// Two rings at each of three heights, shrinking by `ease` towards `end`.
void SpawnRingPairs(const D3DXVECTOR3& position, float s, uint32_t first, uint32_t second, EaseFn ease, float end,
                    float fadeOut) {
  for (int i = 0; i < 3; ++i) {
    const D3DXVECTOR3 at = StackPoint(position, s, i);
    for (const auto& [colour, texture] : {std::pair{first, "circle_17"}, std::pair{second, "circle_11"}}) {
      CPrimitive* ring = SpawnMarkRing(at, s, colour, kRingStackLife, texture);
      if (ring == nullptr) continue;
      SetSizeTrack(*ring, ease, end, end);
      SetEnvelope(*ring, 0.2f, fadeOut);
    }
  }
}

CEffect* RingSpiralArm(const SEffectRequest& request) {
  PlayRingSpiral(request.position, request.scale);
  return nullptr;
}
CEffect* RingStackArm(const SEffectRequest& request) {
  PlayRingStack(request.position, request.scale);
  return nullptr;
}
CEffect* RingPulseArm(const SEffectRequest& request) {
  PlayRingPulse(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kRingMarkArms[] = {{388, RingSpiralArm}, {651, RingStackArm}, {661, RingPulseArm}};

}  // namespace

// Linear between the two breakpoints: t = 0.4 gives 0.5.
float EaseHoldFade(double t) {
  if (t < 0.2) return 1.0f;
  if (t >= 0.6) return 0.0f;
  return static_cast<float>(1.0 - (t - 0.2) / 0.4);
}

float EaseLateRise65(double t) { return t < 0.65 ? 0.0f : static_cast<float>((t - 0.65) / 0.35); }

float EaseLateRise30(double t) { return t < 0.3 ? 0.0f : static_cast<float>((t - 0.3) / 0.7); }

// The pieces meet at 0.2, 0.6 and 0.8, so the size does not jump: t = 0.4 gives 1, t = 0.6 gives
// 0, t = 0.7 about 0.71.
float EasePulseThenRise(double t) {
  constexpr double kPi = 3.1415927410125732;
  if (t < 0.2) return 0.0f;
  if (t < 0.6) return static_cast<float>(std::sin(kPi * (t - 0.2) / 0.39999999999999997));
  if (t < 0.8) return static_cast<float>(std::sin(1.5707963705062866 * (t - 0.6) / 0.20000000000000007));
  return 1.0f;
}

// The start is the centre of the spiral, not its first point. With an ease falling from 1 to 0,
// radius and angle unwind together and the ring ends on the start; the height is kept.
bool TrackSpiral3(float* out, const float* start, double elapsed, double duration, EaseFunc ease, const float* p,
                  const float* /*q*/) {
  const float k = ease(elapsed / duration);
  const float radius = k * p[0];
  const float angle = p[1] + k * p[2];
  out[0] = start[0] + radius * std::sin(angle);
  out[1] = start[1];
  out[2] = start[2] + radius * std::cos(angle);
  return true;
}

void PlayRingSpiral(const D3DXVECTOR3& position, float s) {
  for (int i = 0; i < 3; ++i) {
    CPrimitive* ring = SpawnMarkRing(StackPoint(position, s, i), s, 0xFF643296, 2.0, "circle_17");
    if (ring == nullptr) continue;
    // Phases a third of a turn apart, and one full turn on the way in. Over the 2 s life the ring
    // reaches the centre at 1.2 s, just before its shrinking starts at 1.3 s.
    ring->positionTrack = {TrackSpiral3, EaseHoldFade, {2.0f * s, static_cast<float>(i) * 2.09439516f, 6.28318548f}, {}};
    SetSizeTrack(*ring, EaseLateRise65, 0.0f, 0.0f);
    SetEnvelope(*ring, 0.2f, 1.0f);
  }
  PlayEffectSound("ef075", 100);
  PlayEffectSound("ef075b", 100, 0.15);
  PlayEffectSound("ef075b", 100, 0.3);
  // 1.3 s is 0.65 of the 2 s life, where EaseLateRise65 begins to shrink the rings.
  PlayEffectSound("ef098", 100, 1.3);
  PlayEffectSound("ef103", 100, 1.3);
}

void PlayRingStack(const D3DXVECTOR3& position, float s) {
  SpawnRingPairs(position, s, 0xFFC86432, 0xFFC83232, EaseLateRise30, 0.0f, 1.0f);
  PlayEffectSound("ef098", 100);
  // 0.42 s is 0.3 of the 1.4 s life, the moment EaseLateRise30 leaves 0.
  PlayEffectSound("ef103", 100, 0.4199999928474426);
}

void PlayRingPulse(const D3DXVECTOR3& position, float s) {
  SpawnRingPairs(position, s, 0xFFC86496, 0xFF50283C, EasePulseThenRise, 0.5f * s, 0.9f);
  PlayEffectSound("ef098", 100);
  // 0.28 s and 0.84 s are 0.2 and 0.6 of the 1.4 s life, where the pulse and the final change of
  // size begin.
  PlayEffectSound("se027", 100, 0.27999999523162844);
  PlayEffectSound("se027", 100, 0.83999998569488521);
}

bool RegisterRingMarkArms(CEffectArmTable& arms) { return RegisterArmList(arms, kRingMarkArms); }

}  // namespace efEffect
