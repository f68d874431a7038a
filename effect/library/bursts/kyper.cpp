/*
 * Kyper arms turn an effect request into showers of short-lived billboards and primitives that
 * nothing here tracks afterwards. Each particle spawner draws its random values, registers the
 * particle with its texture, and only then sets tracks, envelope and delay through the returned
 * pointer, so a null return drops that one particle and the loop goes on. A whole sequence is
 * created in a single call, and its timing comes from the delays handed to the particles. The arms
 * return nullptr, as no single effect stands for the burst.
 */
#include "effect/library/bursts/kyper.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/auras/upper.h"
#include "effect/library/wind/whirlwind.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kKyperParticles = 30;
constexpr int kWhirlRingLevels = 20;
constexpr float kKyperPi = 3.14159274f;
constexpr uint32_t kKyperGreen = 0xC864FA14;

// Spreads particles made in the same call over the 0.6 s after `delay`. A draw of 0.25 waits delay
// + 0.45 s.
double TrickleDelay(double delay) { return delay + 0.6 * (1.0 - RandomUnit()); }

// The path is a swoop in the vertical plane through P and c. With r and h of 1 and middle draws it
// starts 0.5 out and 1.5 up, is pulled towards a control point 1 out at P's own height, and ends
// 1.5 out and 0.5 up. It dips to about 0.375 at t = 0.75 before lifting to the end.
void SpawnKyperParticle(const D3DXVECTOR3& P, float s1, float r, float h, double baseLife, double delay) {
  const double life = (0.8 + 0.4 * RandomUnit()) * baseLife;
  const float z = (0.8f + 0.4f * DrawAmount()) * s1;
  const float a0 = DrawAmount() * kFullTurn;
  // The draw is never negative, so the remainder is a valid column, 0 to 3.
  const int cell = velkor::draw_uniform_int({0, 2147483647}) % 4;
  const float theta = DrawBelowOne() * kFullTurn;
  const D3DXVECTOR3 c(std::cos(theta), 0.0f, std::sin(theta));
  const float ring = (0.9f + 0.2f * DrawAmount()) * r * 0.5f;
  const float lift = (1.4f + 0.2f * DrawAmount()) * h;
  const D3DXVECTOR3 S = P + c * ring + D3DXVECTOR3(0.0f, lift, 0.0f);
  SBillboardDesc desc = WholeTextureDesc(S, z, z, 0xFFFFFFFF, a0);
  const float left = 0.25f * static_cast<float>(cell);
  // Left, top, right and bottom in texture units. Cell 3 gives {0.75, 0.25, 1.0, 0.5}.
  const float window[4] = {left, 0.25f, left + 0.25f, 0.5f};
  for (int i = 0; i < 4; ++i) desc.uv[i] = window[i];
  CBillboard* particle = RegisterWithTexture(std::make_unique<CBillboard>(desc, 2, life), "kyper0");
  if (particle == nullptr) return;
  const D3DXVECTOR3 control = P + c * ((0.8f + 0.4f * DrawAmount()) * r);
  const D3DXVECTOR3 outward = c * ((1.3f + 0.4f * DrawAmount()) * r);
  const D3DXVECTOR3 end = P + outward + D3DXVECTOR3(0.0f, (0.4f + 0.2f * DrawAmount()) * h, 0.0f);
  particle->positionTrack = {TrackBezier3, EaseLinear, {control.x, control.y, control.z}, {end.x, end.y, end.z}};
  // Ends at most a third of π, 60 degrees, to either side of the starting angle.
  particle->rotationTrack = {MotionLerp1, EaseLinear, {a0 + (2.0f * DrawAmount() - 1.0f) * kKyperPi / 3.0f}, {}};
  SetEnvelope(*particle, 0.2f, 0.8f);
  DelayParticle(*particle, TrickleDelay(delay));
}

// Start and end share the direction c, so a streak leans outward as it climbs. With rho and r of 1
// and a middle draw it moves 0.25 out and 3.6 up, about 4 degrees off vertical.
void SpawnKyperStreak(const D3DXVECTOR3& P, float s1, float r, double delay) {
  const float w = (0.7f + 0.7f * DrawAmount()) * s1;
  const float rho = (0.9f + 0.1f * DrawAmount()) * r;
  const float theta = DrawBelowOne() * kFullTurn;
  const D3DXVECTOR3 c(std::cos(theta), 0.0f, std::sin(theta));
  const D3DXVECTOR3 S = P + c * rho;
  CPrimitive* streak = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(S, 0.3f * w, 4.0f * w, 0x7864FA14, 0.0f), 5, false,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.5),
      "ball_03");
  if (streak == nullptr) return;
  const D3DXVECTOR3 E = P + c * (1.25f * rho) + D3DXVECTOR3(0.0f, (3.2f + 0.8f * DrawAmount()) * r, 0.0f);
  streak->positionTrack = {MotionLerp3, EaseLinear, {E.x, E.y, E.z}, {}};
  SetEnvelope(*streak, 0.2f, 0.8f);
  // The quad is over thirteen times as tall as it is wide, so its long side has to follow the
  // path. Changing E or S without this axis would make streaks slide sideways.
  D3DXVECTOR3 axis = E - S;
  D3DXVec3Normalize(&streak->axis, &axis);
  streak->alignToAxis = true;
  streak->faceCameraAroundAxis = true;
  DelayParticle(*streak, TrickleDelay(delay));
}

void SpawnWhirlRing(const D3DXVECTOR3& at, float w, double delay) {
  const float rotation = DrawAmount() * kFullTurn;
  CPrimitive* ring = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(at, w, w, 0x3CFFFFFF, rotation), 5, true,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.5),
      "wind_00");
  if (ring == nullptr) return;
  SetSizeTrack(*ring, EaseSqrt, 4.0f * w, 4.0f * w);
  const float speed = 0.5f + 0.5f * DrawAmount();
  // The low bit of the draw picks the spin direction, and `speed` is kept positive so that it
  // alone sets the rate.
  const float sign = (velkor::random_u32() & 1u) != 0 ? 1.0f : -1.0f;
  ring->rotationTrack = {MotionRate1, EaseLinear, {sign * speed}, {}};
  SetEnvelope(*ring, 0.2f, 0.6f);
  DelayParticle(*ring, delay);
}

CEffect* KyperUpperArm(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnKyperBurst(request.position, 0.6f, s, s, 1.0, 0.0);
  new CUpper(request.position, 0.8f * s, kKyperGreen, 1.0f, false, 5);
  PlayEffectSound("ef064", 100);
  PlayEffectSound("ef109", 100);
  return nullptr;
}

CEffect* KyperTripleArm(const SEffectRequest& request) {
  const D3DXVECTOR3& P = request.position;
  const float s = request.scale;
  for (int i = 0; i < 3; ++i) {
    // Each burst is 0.1 wider and taller than the last, 0.4 × s higher and 0.3 s later. For s = 1
    // the third has radius 1.2, sits 0.8 up and waits 0.6 s.
    const float grown = s + 0.1f * static_cast<float>(i);
    SpawnKyperBurst(P + D3DXVECTOR3(0.0f, 0.4f * s * static_cast<float>(i), 0.0f), 0.6f, grown, grown, 1.0, 0.3 * i);
  }
  SpawnRisingStreaks(P, 0.4f, s, 0.0);
  new CUpper(P, s, kKyperGreen, 1.0f, true, 5);
  return nullptr;
}

CEffect* KyperWhirlArm(const SEffectRequest& request) {
  PlayKyperWhirl(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kKyperArms[] = {{404, KyperUpperArm}, {405, KyperTripleArm}, {466, KyperWhirlArm}};

}  // namespace

bool TrackBezier3(float* out, const float* start, double elapsed, double duration, EaseFunc ease, const float* p,
                  const float* q) {
  const float t = ease(elapsed / duration);
  // This is (1 − t)²S + 2t(1 − t)P + t²Q, gathered by powers of t. With S = 0, P = 1, Q = 3 and t
  // = 0.5 it gives 0 + 1 + 0.25 = 1.25. `duration` must not be 0.
  for (int i = 0; i < 3; ++i) {
    out[i] = start[i] + 2.0f * t * (p[i] - start[i]) + t * t * (q[i] - 2.0f * p[i] + start[i]);
  }
  return true;
}

void SpawnKyperBurst(const D3DXVECTOR3& position, float particleSize, float radius, float height, double baseLife,
                     double delay) {
  for (int i = 0; i < kKyperParticles; ++i) {
    SpawnKyperParticle(position, particleSize, radius, height, baseLife, delay);
  }
}

void SpawnRisingStreaks(const D3DXVECTOR3& position, float streakSize, float radius, double delay) {
  // Shares its count with SpawnKyperBurst, so changing the constant alters both.
  for (int i = 0; i < kKyperParticles; ++i) SpawnKyperStreak(position, streakSize, radius, delay);
}

void PlayKyperWhirl(const D3DXVECTOR3& position, float s) {
  for (int i = 0; i < 3; ++i) {
    const float grown = s + 0.1f * static_cast<float>(i);
    SpawnKyperBurst(position + D3DXVECTOR3(0.0f, 0.4f * s * static_cast<float>(i), 0.0f), 0.6f, 1.3f * grown, grown,
                    0.6, 0.3 * i);
  }
  const float H = 1.1f * s + 3.3f;
  for (int j = 0; j < kWhirlRingLevels; ++j) {
    // f sets both height and wait, so the column builds from the ground up. For s = 1, H is 4.4,
    // and level 10 lies 2.2 up with rings at 0.5 s and 0.8 s. The top level is at 0.95 × H.
    const float f = static_cast<float>(j) / static_cast<float>(kWhirlRingLevels);
    // Drawn once per level, so both rings of a level start at the same width.
    const float w = (0.6f + 0.3f * DrawAmount()) * s;
    for (int k = 0; k < 2; ++k) {
      SpawnWhirlRing(position + D3DXVECTOR3(0.0f, f * H, 0.0f), w, static_cast<double>(f) + 0.3 * k);
    }
  }
  PlayWhirlwind(position, s, H, 0.2);
  for (const char* name : {"ef073", "ef810", "ef098", "ef703"}) PlayEffectSound(name, 100, 0.2);
}

bool RegisterKyperArms(CEffectArmTable& arms) { return RegisterArmList(arms, kKyperArms); }

}  // namespace efEffect
