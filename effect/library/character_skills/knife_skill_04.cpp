/*
 * Launches a turning slash at once and hands the later burst to an effect that waits.
 * SpawnKnifeSkill04 registers the slash, whose pivot is moved by TrackOrbitPivot, and then creates
 * a CKnifeSkill04 ahead of it with a delay. When that time is up, the effect's single update makes
 * the rings, sounds, sparks and flying glows together and ends. The burst does not depend on the
 * slash, so it follows even if the slash could not be registered.
 */
#include "effect/library/character_skills/knife_skill_04.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kKnife04Layer = 5;

void SpawnRingsAfter(const char* texture, const D3DXVECTOR3& at, double lifetime, float halfSize, uint32_t colour,
                     std::initializer_list<double> delays) {
  for (const double delay : delays) SpawnBillboardAfter(texture, at, lifetime, halfSize, colour, kKnife04Layer, delay);
}

void SpawnFlyingGlow(const D3DXVECTOR3& c, float s) {
  const float yaw = kFullTurn * DrawBelowOne();
  const float pitch = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 d = DirectionFromAngles(yaw, pitch);
  // q stays below or at 0.8 s, and the square root favours the outer part. The glow starts at half
  // of q and half its size and ends at 0.9 of q and full size.
  const float q = 0.8f * s * std::sqrt(DrawAmount());
  const float h = 1.05f * DrawAmount() + 0.15f;
  const SBillboardDesc desc = WholeTextureDesc(c + 0.5f * q * d, 0.5f * h, 0.5f * h, 0xC86464C8, 0.0f);
  CBillboard* glow = RegisterWithTexture(std::make_unique<CBillboard>(desc, kKnife04Layer, 0.4), "ball_02");
  // Drawn before the null check, so a glow that fails to register uses up as many random values as
  // one that succeeds.
  const double wait = RandomReal53(-0.2, 0.0);
  if (glow == nullptr) return;
  const D3DXVECTOR3 to = c + 0.9f * q * d;
  glow->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  SetSizeTrack(*glow, EaseSqrt, h, h);
  SetEnvelope(*glow, 0.1f, 0.7f);
  glow->depthTest = false;
  glow->elapsed = wait;
}

}  // namespace

bool TrackOrbitPivot(float* out, const float* start, double elapsed, double duration, EaseFunc ease, const float* p,
                     const float*) {
  // The duration must not be 0, as it divides the elapsed time.
  const float e = ease(elapsed / duration);
  // With angles from pi/2 to 5 pi/2 and a radius of 0.5, the pivot starts at (0.5, 0), stands at
  // (0, 0.5) a quarter of the way through and comes back to its start at the end.
  const float angle = start[0] + (start[1] - start[0]) * e;
  const float r = p[0] + (p[1] - p[0]) * e;
  out[0] = r * std::sin(angle);
  out[1] = -r * std::cos(angle);
  return true;
}

// The delay goes to the base class as a negative start time, so 0.15 starts the effect at -0.15.
CKnifeSkill04::CKnifeSkill04(const D3DXVECTOR3& positionIn, float scaleIn, double delay)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, -delay, kRegisterInsert),
      position(positionIn),
      scale(scaleIn) {}

bool CKnifeSkill04::Update(double) {
  const D3DXVECTOR3& c = position;
  const float s = scale;
  SpawnRingsAfter("circle_11", c, 0.4, 2.2f * s, 0x50644BC8, {0.0, 0.05, 0.1});
  SpawnRingsAfter("circle_04", c, 0.4, 2.6f * s, 0x50FFFFFF, {0.0, 0.08});
  for (const char* sound : {"ef909", "ef933", "ef044", "ef703"}) PlayEffectSound(sound, 100);
  SpawnGlowBurst(c, 0xC8C86432, s, 0.0);
  SpawnRingsAfter("circle_30", c, 0.3, 1.6f * s, 0x64C86496, {0.0, 0.05, 0.1});
  SpawnHitSparksAround(c, 0x646464C8, 1.4f * s, 24, 1.0f, 1.2, 0.0);
  for (int i = 0; i < 32; ++i) SpawnFlyingGlow(c, s);
  // Ending after the first update is what keeps the burst from being made again on the next frame.
  return false;
}

void SpawnKnifeSkill04(const D3DXVECTOR3& p, float s, float facing) {
  const float turn = facing + D3DX_PI / 2.0f;
  SBillboardDesc desc = WholeTextureDesc(p, 0.3f * s, 0.3f * s, 0xC86464C8, turn);
  // These two fields hold the orbit's start and end angles, not a pivot position: TrackOrbitPivot
  // reads them as start[0] and start[1]. Replacing the track means changing them as well.
  desc.pivotX = D3DX_PI / 2.0f;
  desc.pivotY = 5.0f * D3DX_PI / 2.0f;
  auto made = std::make_unique<CPrimitive>(desc, kKnife04Layer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.3);
  if (CPrimitive* slash = RegisterWithTexture(std::move(made), "wind_00")) {
    SetSizeTrack(*slash, EaseLinear, s, s);
    // One full turn downwards in angle, while the pivot's angle rises by a full turn over the same
    // time.
    slash->rotationTrack = {MotionLerp1, EaseLinear, {turn - kFullTurn}, {}};
    slash->pivotTrack = {TrackOrbitPivot, EaseLinear, {0.5f, 0.5f}, {}};
    SetEnvelope(*slash, 0.1f, 0.7f);
    slash->depthTest = false;
  }
  // A facing of 0 points along +z and one of pi/2 along +x. The height is left alone, so with a
  // scale of 10 the burst lies 8 units away on the same level.
  const D3DXVECTOR3 ahead(std::sin(facing), 0.0f, std::cos(facing));
  new CKnifeSkill04(p + 0.8f * s * ahead, s, 0.15);
  PlayEffectSound("ef907", 100);
}

}  // namespace efEffect
