/*
 * Builds a hit out of short-lived billboards, cylinder waves, sparks and sounds, all spawned in
 * one call and staggered by start delays alone. Each impact packs its position, scale, spread,
 * colours and sounds into a hit_impact_t and hands it to shared helpers: the streaks come first,
 * the body 0.1 s later, with the element's extra, the ground rings and the sounds as asked. No
 * state is kept between calls. A streak, ring or flash that cannot be spawned is skipped while the
 * others go on. The light, medium and heavy fire hits and the burst are fixed settings of these
 * impacts.
 */
#include "effect/library/hits/hit_impact.h"

#include <cmath>
#include <initializer_list>

#include "effect/billboard/billboard.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/hits/hit_impact_extras.h"
#include "effect/library/common/screen_plane.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/motion.h"
#include "effect/model/effect_model.h"

namespace efEffect {
namespace {

// The streaks leave 0, 0.05 and 0.1 s after the delay, so the third one starts together with the
// body.
constexpr double kHitImpactAfterStreaks = 0.1;
constexpr int kHitImpactLayer = 5;

// ARGB. `streak` also tints the "hit1" flashes and the fire swirl, and `ring` serves both the
// cylinder waves and the two coloured ground rings, so changing one value alters several layers.
struct hit_impact_colours_t {
  uint32_t streak;
  uint32_t shockTop;
  uint32_t ring;
  uint32_t spark;
};

constexpr hit_impact_colours_t kGreenImpact = {0xC832D732, 0x506464C8, 0x6432C832, 0xC864FA14};
constexpr hit_impact_colours_t kYellowImpact = {0xC8A0A032, 0x506464C8, 0x64969632, 0xC8FFD700};
constexpr hit_impact_colours_t kFireImpact = {0xC8DC4669, 0x50DC4669, 0x64C85032, 0xC8C86432};
constexpr hit_impact_colours_t kBlueFireImpact = {0xC86464C8, 0x506464C8, 0x643250C8, 0xC83264C8};
constexpr hit_impact_colours_t kIceImpact = {0xC85046F0, 0x506464C8, 0x643232C8, 0xC85A5AE6};

// Each group's first sound plays at once, the rest when the impact proper starts.
struct hit_impact_sounds_t {
  std::initializer_list<const char*> base;
  std::initializer_list<const char*> heavy;
  std::initializer_list<const char*> ring;
  bool baseAllAtOnce;
};

// An initializer_list does not own its elements. The arrays behind these lists last because the
// objects have static lifetime; a set built inside a function must not be kept past it.
const hit_impact_sounds_t kHitImpactSounds = {
    {"ef909", "ef060", "ef061"}, {"ef933", "ef063", "ef064"}, {"ef082", "ef703", "ef704"}, false};
const hit_impact_sounds_t kIceHitImpactSounds = {{"ef909", "ef376"}, {"ef933", "ef095"}, {"ef082", "ef703", "ef806"}, true};

// Refers to its colours and sounds instead of copying them, so both must outlive it; the impacts
// pass namespace constants.
struct hit_impact_t {
  D3DXVECTOR3 position;
  float scale;
  // Used by the streaks alone: it multiplies their travel and their length, not their width.
  float spread;
  const hit_impact_colours_t& colours;
  const hit_impact_sounds_t& sounds;
};

// The condition groups as (first || allAtOnce) ? 0.0 : later. With `later` 0.1 and three names the
// delays are 0, 0.1 and 0.1; an empty group plays nothing.
void PlayHitImpactGroup(std::initializer_list<const char*> group, bool allAtOnce, double later) {
  bool first = true;
  for (const char* sound : group) {
    PlayEffectSound(sound, 100, first || allAtOnce ? 0.0 : later);
    first = false;
  }
}

// Each streak flies through the hit point, from k * v before it to k * v beyond it. At scale 1 and
// spread 3 that is 4.5 units on either side, crossed within a lifetime of 0.2 s.
void SpawnHitImpactStreaks(const hit_impact_t& hit, const hit_direction_t& direction, double delay) {
  const float s = hit.scale;
  const float k = hit.spread;
  const D3DXVECTOR3 v = direction.screen * (1.5f * s);
  for (int i = 0; i < 3; ++i) {
    SBillboardDesc desc = WholeTextureDesc(hit.position - k * v, 0.06f * s, 0.06f * s * k, hit.colours.streak,
                                           direction.radians);
    desc.uv[0] = 0.75f;
    CBillboard* streak = SpawnFlashQuad(desc, 0.2, "spark_ball");
    if (streak == nullptr) continue;
    const D3DXVECTOR3 end = hit.position + k * v;
    streak->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
    SetSizeTrack(*streak, EaseLinear, 0.4f * s, 2.0f * s * k);
    SetEnvelope(*streak, 0.1f, 0.7f);
    DelayParticle(*streak, delay + 0.05 * i);
  }
}

void SpawnHitImpactBody(const hit_impact_t& hit, double start) {
  const float s = hit.scale;
  for (int j = 0; j < 2; ++j) {
    CEffectModel* ring = SpawnCylinderWaveNoZ(hit.position, hit.colours.shockTop, 2.0f * s, hit.colours.ring, 1.0f, 0.4);
    if (ring != nullptr) ring->elapsed = -(start + 0.07 * j);
  }
  for (int j = 0; j < 2; ++j) {
    CBillboard* flash = SpawnFlashQuad(WholeTextureDesc(hit.position, 0.0f, 0.0f, hit.colours.streak, 0.0f), 0.2, "hit1");
    if (flash == nullptr) continue;
    SetSizeTrack(*flash, EaseSqrt, 1.4f * s, 1.4f * s);
    SetEnvelope(*flash, 0.0f, 0.7f);
    DelayParticle(*flash, start + 0.05 * j);
  }
  SpawnHitSparkBurst(hit.position, hit.colours.spark, 0.1f, 0.7f * s, 1.0, start);
}

void SpawnHitImpactGroundRings(const hit_impact_t& hit, double start) {
  for (int j = 0; j < 2; ++j) {
    CBillboard* ring = SpawnBillboard("circle_11", hit.position, 0.4, 2.8f * hit.scale, hit.colours.ring, kHitImpactLayer);
    if (ring != nullptr) DelayParticle(*ring, start + 0.08 * j);
  }
  // White whatever the colour set, and starting with the first of the two coloured rings.
  CBillboard* wide = SpawnBillboard("circle_04", hit.position, 0.4, 4.0f * hit.scale, 0x64FFFFFF, kHitImpactLayer);
  if (wide != nullptr) DelayParticle(*wide, start);
}

// Only the base group can play all at once; the heavy and ring groups are staggered for ice as
// well.
void PlayHitImpactSounds(const hit_impact_t& hit, bool heavySound, bool rings, double start) {
  PlayHitImpactGroup(hit.sounds.base, hit.sounds.baseAllAtOnce, start);
  if (heavySound) PlayHitImpactGroup(hit.sounds.heavy, false, start);
  if (rings) PlayHitImpactGroup(hit.sounds.ring, false, start);
}

}  // namespace

// An angle of -90 becomes 270, and a facing of -1 then mirrors it to 90, which is (1, 0, 0) before
// the turn to the camera. A facing of 0 leaves the angle unmirrored. kNoHitAngle has to be
// filtered out before the call, as nothing here tests for it.
hit_direction_t HitDirection(float angleDegrees, float facing) {
  float a = angleDegrees;
  if (a < 0.0f) a += 360.0f;
  if (facing < 0.0f) a = 360.0f - a;
  const float r = a * 0.017453292f;
  const D3DXVECTOR3 local(std::sin(r), std::cos(r), 0.0f);
  const D3DXMATRIX turn = ScreenPlaneTurn();
  hit_direction_t direction{r, {}};
  D3DXVec3TransformNormal(&direction.screen, &local, &turn);
  return direction;
}

void SpawnHitImpact(const D3DXVECTOR3& position, bool heavySound, float scale, float angle, float facing,
                    float spread, float crackle, bool rings, int colourSet, double delay) {
  const hit_impact_t hit{position, scale, spread, colourSet == 3 ? kGreenImpact : kYellowImpact, kHitImpactSounds};
  // The exact comparison works because callers pass the constant itself. Without streaks the body
  // still keeps its 0.1 s offset.
  if (angle != kNoHitAngle) SpawnHitImpactStreaks(hit, HitDirection(angle, facing), delay);
  const double start = delay + kHitImpactAfterStreaks;
  SpawnHitImpactBody(hit, start);
  // The lead of 0.1 cancels the 0.1 contained in `start`, so the crackle begins from `delay`,
  // along with the streaks and not with the body.
  if (crackle > 0.0f) SpawnHitCrackle(position, scale, start, 0.1);
  if (rings) SpawnHitImpactGroundRings(hit, start);
  PlayHitImpactSounds(hit, heavySound, rings, start);
}

void SpawnFireHitImpact(const D3DXVECTOR3& position, bool heavySound, float scale, float angle, float facing,
                        float spread, float swirl, bool rings, bool blue) {
  const hit_impact_t hit{position, scale, spread, blue ? kBlueFireImpact : kFireImpact, kHitImpactSounds};
  // Kept in a local because the swirl needs the same angle in radians that the streaks use.
  const hit_direction_t direction = HitDirection(angle, facing);
  SpawnHitImpactStreaks(hit, direction, 0.0);
  SpawnHitImpactBody(hit, kHitImpactAfterStreaks);
  if (swirl > 0.0f) SpawnFireSwirl(position, hit.colours.streak, scale, direction.radians, swirl, kHitImpactAfterStreaks);
  if (rings) SpawnHitImpactGroundRings(hit, kHitImpactAfterStreaks);
  PlayHitImpactSounds(hit, heavySound, rings, kHitImpactAfterStreaks);
}

void SpawnIceHitImpact(const D3DXVECTOR3& position, bool heavySound, float scale, float angle, float facing,
                       float spread, float shards, bool rings) {
  const hit_impact_t hit{position, scale, spread, kIceImpact, kIceHitImpactSounds};
  SpawnHitImpactStreaks(hit, HitDirection(angle, facing), 0.0);
  SpawnHitImpactBody(hit, kHitImpactAfterStreaks);
  // Delay 0 lets the shards set off with the streaks, ahead of the body.
  if (shards > 0.0f) SpawnIceShards(position, scale, 0.0);
  if (rings) SpawnHitImpactGroundRings(hit, kHitImpactAfterStreaks);
  PlayHitImpactSounds(hit, heavySound, rings, kHitImpactAfterStreaks);
}

void SpawnFireHitLight(const D3DXVECTOR3& position, float scale, float angle, float facing) {
  SpawnFireHitImpact(position, false, scale, angle, facing, 1.0f, 0.0f, false, false);
}

void SpawnFireHitMedium(const D3DXVECTOR3& position, float scale, float angle, float facing) {
  SpawnFireHitImpact(position, true, scale, angle, facing, 1.4f, 1.5f * scale, false, false);
}

void SpawnFireHitHeavy(const D3DXVECTOR3& position, float scale, float angle, float facing) {
  SpawnFireHitImpact(position, true, scale, angle, facing, 3.0f, 2.0f * scale, true, false);
}

// Passing kNoHitAngle leaves out the streaks, and colour set 4 falls through to yellow. Both
// rounds of the loop use the same arguments without a delay, so their layers lie over one another.
void SpawnHitImpactBurst(const D3DXVECTOR3& position, float scale) {
  SpawnHitImpact(position, true, scale, kNoHitAngle, kNoHitAngle, 3.0f, 2.0f * scale, true, 4, 0.0);
  for (int i = 0; i < 2; ++i) {
    SpawnSmallGlowBurst(position, 0xC8C86432, 0.6f * scale);
    SpawnCircleFlash(position, 0xF0C83232, 0.6f * scale, 2, 1.4f, 0.0);
    SpawnHitSparksAround(position, 0xF0C83232, 0.72f * scale, 12, 1.0f, 0.8, 0.0);
  }
  for (const char* sound : {"sb005", "sb002", "sb006"}) PlayEffectSound(sound, 100);
}

}  // namespace efEffect
