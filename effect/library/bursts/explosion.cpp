/*
 * Throws fireballs outward from a point. CExplode is an emitter that spawns them in groups of four
 * at a radius moving from its start to its end value over its duration, around a sphere or on a
 * flat ring. The fireballs are billboards with their own lifetimes and outlast the emitter.
 * SpawnExplosion adds shock waves, smoke and sounds to a flat one, SpawnExplodeFlash makes a small
 * spherical one, and the arms choose between them by request id.
 */
#include "effect/library/bursts/explosion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"

namespace efEffect {

namespace {

constexpr int kFireballLayer = 5;

}  // namespace

CExplode::CExplode(const D3DXVECTOR3& position, float endRadius, bool spherical, uint32_t color, uint32_t particleMask,
                   bool fireballDepth, double duration, float fireballSize, float startRadius)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(duration),
      position(position),
      fireball_size(fireballSize),
      start_radius(startRadius),
      end_radius(endRadius),
      spherical(spherical),
      color(color),
      particle_mask(particleMask),
      emit_interval(spherical ? 0.05 : 0.1),
      fireball_depth(fireballDepth) {
  // Paired with the release in the destructor; the emitter holds the texture for its whole life.
  HoldEffectTexture(held, "explo_00");
}

CExplode::~CExplode() { DestroyEffectResources(held); }

bool CExplode::Update(double dt) {
  // Progress is divided by the duration below, so a zero duration ends the emitter before anything
  // is spawned.
  if (duration == 0.0) return false;
  const uint64_t ticks = TickCount(elapsed, dt, emit_interval);
  for (uint64_t j = 0; j < ticks; ++j) {
    // Counts from the start of this update, so several ticks in one long frame get different
    // radii. With duration 0.5, elapsed 0.25, dt 0.05 and j 0, progress is 0.4, and a radius going
    // from 0 to 3 stands at 1.2.
    const double progress = ((elapsed - dt) + j * emit_interval) / duration;
    const auto ringRadius = static_cast<float>(start_radius + (end_radius - start_radius) * progress);
    for (int i = 0; i < 4; ++i) {
      D3DXVECTOR3 direction;
      if (spherical) {
        direction = RandomUnitVector();
      } else {
        const float angle = kFullTurn * DrawBelowOne();
        direction = D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle));
      }
      // Scatters the group around the exact radius; a draw of 0.5 gives a factor of 1.
      const float spread = 1.2f - 0.4f * DrawAmount();
      SpawnFireball(position + ringRadius * spread * direction);
    }
  }
  // A duration shorter than one emit interval could pass without a tick, so the emitter stays
  // until it has spawned at least once.
  return fireball_count == 0 || elapsed < duration;
}

void CExplode::SpawnFireball(const D3DXVECTOR3& at) {
  const uint32_t w = velkor::random_u32();
  // Keeps between 100/255 and 199/255 of the colour's alpha: 0xC8 gives 78 to 156. The division
  // comes last so that integer rounding does not cut the factor to zero.
  const uint32_t opacity = (color >> 24) * (100 + w % 100) / 255;
  const float rotation = kFullTurn * DrawAmount();
  const double lifetime = 0.6 + 0.3 * DrawAmount();
  const SBillboardDesc desc = WholeTextureDesc(at, 0.0f, 0.0f, WithAlpha(color, opacity), rotation);
  CBillboard* fireball = RegisterWithTexture(std::make_unique<CBillboard>(desc, kFireballLayer, lifetime), "explo_00");
  // Counted before the null check, so a failed spawn still lets the emitter end.
  ++fireball_count;
  if (fireball == nullptr) return;
  // A slow upward drift, random for each fireball and proportional to its size.
  fireball->positionTrack = {MotionRate3, EaseLinear, {0.0f, 0.4f * DrawAmount() * fireball_size, 0.0f}, {}};
  const float bloom = (0.7f + 0.7f * DrawAmount()) * fireball_size;
  fireball->sizeTrack = {MotionLerp2, EaseRoot4, {bloom, bloom}, {}};
  fireball->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.6f}};
  // The live colour begins transparent with its hue kept, and the alpha track set above takes over
  // from there.
  fireball->color &= 0x00FFFFFFu;
  // With the inherit flag set the fireball updates with the attached group, while its draw mask
  // stays as given.
  fireball->updateMask = EffectInheritFlag ? kEffectAttachedGroup : particle_mask;
  fireball->drawMask = particle_mask;
  fireball->depthTest = fireball_depth;
}

void SpawnExplosion(const D3DXVECTOR3& position, uint32_t color, float scale) {
  SpawnCylinderWave(position, 0x506464C8, 2.4f * scale, 0x64C85032, 1.0f, 0.6);
  if (CEffectModel* late = SpawnCylinderWave(position, 0x506464C8, 2.4f * scale, 0x64C85032, 1.0f, 0.6)) {
    // The second, identical wave follows the first by 0.07 s.
    late->elapsed = -0.07;
  }
  const D3DXVECTOR3 smokeAt = position + D3DXVECTOR3(0.0f, 0.125f * scale, 0.0f);
  for (int i = 0; i < 2; ++i) {
    auto* smoke = new CSmoke(smokeAt, 1.2f * scale, 0x78F0F0F0, nullptr, 0.012, 1.0f, 0.0f);
    // A positive clock starts the smoke 0.2 s into its run, the opposite of the negative clock
    // used for a delay.
    smoke->elapsed = 0.2;
  }
  // Duration and fireball size follow the scale within limits: scale 4 gives 0.4 s and size 3.8
  // (raised from 2.8), scale 13 gives 0.8 s and size 6.5 (cut from 9.1).
  new CExplode(position, scale, false, color, kEffectAllGroups, false, std::min(0.8, 0.1 * scale),
               std::clamp(0.7f * scale, 3.8f, 6.5f), 0.0f);
  PlayEffectSound("ef060", 100);
  PlayEffectSound("ef061", 100);
}

// Makes fireballs alone, with no wave, smoke or sound. The returned pointer is for adjusting the
// running effect, not for deleting it.
CExplode* SpawnExplodeFlash(const D3DXVECTOR3& position, float size) {
  return std::make_unique<CExplode>(position, 3.0f * size, true, 0x8CC85032, 1, false, 0.5, 0.9f * size, 0.0f)
      .release();
}

namespace {

CEffect* ExplodeFlashArm(const SEffectRequest& request) {
  // The floor of 1.3 holds up to a scale of about 4.3; a scale of 10 gives 3.
  SpawnExplodeFlash(request.position, std::max(1.3f, 0.3f * request.scale));
  return nullptr;
}

struct explosion_arm_t {
  int32_t id;
  uint32_t color;
  float scale;
  int sounds;  // how many of "ef073", "ef803" follow
};

// Scale comes from the row, so the request's own scale has no effect on these ids.
constexpr explosion_arm_t kExplosionArms[] = {
    {481, 0xC8C85032, 4.0f, 0}, {482, 0xC8C85032, 8.0f, 1},  {483, 0xC8C85032, 13.0f, 2},
    {484, 0xC8643296, 4.0f, 0}, {485, 0xC8643296, 8.0f, 1},  {486, 0xC8643296, 13.0f, 2},
    {487, 0xC8C85032, 4.0f, 0}, {490, 0xC8969632, 3.5f, 0}, {491, 0xC8969632, 6.0f, 1},
};

// One function serves all nine ids, so it looks up its row by the request's id. An id without a
// row does nothing.
CEffect* LaunchExplosion(const SEffectRequest& request) {
  for (const explosion_arm_t& arm : kExplosionArms) {
    if (arm.id != request.id) continue;
    SpawnExplosion(request.position, arm.color, arm.scale);
    const char* const sounds[] = {"ef073", "ef803"};
    // These follow the two sounds SpawnExplosion has already played. The count must not exceed the
    // two names listed.
    for (int i = 0; i < arm.sounds; ++i) PlayArmSound(request.id, sounds[i]);
  }
  return nullptr;
}

}  // namespace

bool RegisterExplosionArms(CEffectArmTable& table) {
  bool registered = table.Register(1, ExplodeFlashArm);
  // Register stands to the left of && so that it runs for each row even after an earlier failure;
  // the result is true only if all succeeded.
  for (const explosion_arm_t& arm : kExplosionArms) registered = table.Register(arm.id, LaunchExplosion) && registered;
  return registered;
}

}  // namespace efEffect
