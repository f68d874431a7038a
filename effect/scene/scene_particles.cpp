/*
 * Works out how many particles a time step owes and builds each one. The number due is the
 * difference between two whole counts, one at the end of the step and one at its start.
 * MakeSceneParticle picks a random place and pace, lets the kind decide size, colour and life,
 * builds the billboard in the caller's slot and then sets its motion tracks.
 */
#include "effect/scene/scene_particles.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/effect_random.h"
#include "effect/motion.h"
#include "effect/scene/scene_info.h"

namespace efEffect {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr double kTwoPow32 = 4294967296.0;

float R() { return velkor::draw_uniform_real(kEffectAmountRange); }

// The sum must stay below 256 to fit the top byte. A base of 102 with a spread of 102 gives alphas
// from 102 to 203.
uint32_t WithAlpha(uint32_t rgb, uint32_t base, uint32_t spread) {
  return ((base + velkor::random_u32() % spread) << 24) | rgb;
}

struct particle_start_t {
  D3DXVECTOR3 position;
  float width;
  float height;
  uint32_t color;
  double life;
};

CBillboard& MakeBillboard(std::optional<CBillboard>& slot, const particle_start_t& start) {
  SBillboardDesc desc;
  const float size[2] = {start.width, start.height};
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  SetBillboardDesc(&desc, start.position, size, start.color, 0.0f, uv);
  // emplace destroys the old billboard and builds a new one, so a reused slot keeps no tracks from
  // its former life. The reference returned is good until the slot is filled again.
  return slot.emplace(desc, kSceneLayer, start.life);
}

// Down a spiral from the top of the area to below its bottom.
void FallAlongSpiral(CBillboard& particle, const D3DXVECTOR3& end, float pace, float speed, float radius) {
  // pace is a random share of speed, so the quotient cancels the speed and the turning rate does
  // not depend on it.
  const float angularSpeed = (R() * kPi / 3.0f + kPi / 6.0f) * pace / speed;
  const float angle = R() * kTwoPi;
  particle.positionTrack = {MotionSpiral3, EaseLinear, {end.x, end.y, end.z}, {angularSpeed, radius, angle}};
}

}  // namespace

// A higher rate shortens the interval. At rate 2 flakes come every 0.025 seconds, fireflies every
// 0.05 and sparks every 0.0025, which is 40, 20 and 400 a second.
double SceneSpawnInterval(int32_t type, double rate) {
  switch (type) {
    case kSceneFlakes:
    case kSceneStreaks:
      return 0.05 / rate;
    case kSceneFireflies:
      return 0.1 / rate;
    case kSceneBlueSparks:
    case kSceneGreenSparks:
      return 0.005 / rate;
    default:
      return rate;
  }
}

uint32_t SceneSpawnCount(double quotient) {
  if (quotient >= 0.0) {
    // The 64-bit truncation keeps the low word, as the unsigned conversion of the original does.
    if (quotient >= 18446744073709551616.0) return 0;
    // A quotient of 2^32 + 5 gives 5. Values from 2^64 up were turned away above because
    // converting them to 64 bits is undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(quotient) % static_cast<uint64_t>(kTwoPow32));
  }
  if (quotient > -1.0) return 0;
  // NaN fails both comparisons and ends here too.
  return 0xFFFFFFFFu;
}

uint32_t SceneSpawnsDue(double elapsed, double dt, double interval) {
  // Fractions carry over between consecutive steps. With elapsed 1.0, dt 0.1 and interval 0.07 the
  // counts are 14 and 12, so 2 are due. At elapsed 0 with interval 0.05 the start count is
  // 0xFFFFFFFF, and 0 minus that wraps to 1.
  return SceneSpawnCount(elapsed / interval) - SceneSpawnCount((elapsed - dt) / interval);
}

bool MakeSceneParticle(const SSceneInfo& info, const D3DXVECTOR3& target, std::optional<CBillboard>& slot) {
  if (!IsSceneKind(info.type)) return false;
  const float x = target.x + (2.0f * R() - 1.0f) * info.halfWidthX;
  const float z = target.z + (2.0f * R() - 1.0f) * info.halfWidthZ;
  const float pace = (0.2f * R() + 0.8f) * info.speed;
  const float span = info.top - info.bottom;
  // The time to cross the area's height, made positive for a negative speed or an upside-down
  // area. A span of 100 at pace 10 gives 10, of which flakes live 2.5, streaks 1 and sparks 0.1.
  const double fallLife = std::fabs(static_cast<double>(span / pace));

  switch (info.type) {
    case kSceneFlakes: {
      const float s = (0.1f * R() + 0.1f) * info.size;
      CBillboard& particle = MakeBillboard(slot, {{x, target.y + info.top, z}, s, s, WithAlpha(0xFFFFFFu, 102, 102), fallLife * 0.25});
      // The path ends below the area by the particle's size plus 1. The radius grows as s shrinks:
      // with size 2, an s of 0.25 gives 2 and an s of 0.4 gives 1.25.
      FallAlongSpiral(particle, {x, target.y + info.bottom - (s + 1.0f), z}, pace, info.speed,
                      info.size * info.size / (8.0f * s));
      return true;
    }
    case kSceneFireflies: {
      // Fireflies start at a random height within the area instead of at its top, since they drift
      // rather than fall.
      const float y = target.y + info.bottom + R() * span;
      const float s = (0.3f * R() + 0.3f) * info.size;
      const uint32_t color = WithAlpha(0xFFFFFFu, 160, 95);
      const double life = (2.0 * RandomUnit() + 2.0) / pace;
      CBillboard& particle = MakeBillboard(slot, {{x, y, z}, s, s, color, life});
      const D3DXVECTOR3 d1 = RandomUnitVector();
      const D3DXVECTOR3 velocity = d1 * (info.speed * (0.6f * R() + 0.7f));
      const D3DXVECTOR3 d2 = RandomUnitVector();
      const D3DXVECTOR3 acceleration = d2 * (info.speed * (0.6f * R() + 1.0f));
      particle.positionTrack = {MotionBallistic3, EaseLinear, {velocity.x, velocity.y, velocity.z},
                                 {acceleration.x, acceleration.y, acceleration.z}};
      particle.alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.7f}};
      return true;
    }
    case kSceneStreaks: {
      const float s = (0.2f * R() + 0.2f) * info.size;
      const float h = (0.4f * R() + 1.3f) * s;
      CBillboard& particle = MakeBillboard(slot, {{x, target.y + info.top, z}, s, h, WithAlpha(0xC8C8C8u, 128, 127), fallLife * 0.1});
      FallAlongSpiral(particle, {x, target.y + info.bottom - (h + 1.0f), z}, pace, info.speed,
                      info.size * info.size / (6.0f * s));
      return true;
    }
    // Other kinds have already returned, so only the two sparks arrive here; they fall in a
    // straight line and differ only in colour.
    default: {
      const float s = (0.025f * R() + 0.025f) * info.size;
      const float h = (40.0f * R() + 40.0f) * s;
      const uint32_t rgb = info.type == kSceneBlueSparks ? 0x6464C8u : 0x64C832u;
      CBillboard& particle = MakeBillboard(slot, {{x, target.y + info.top, z}, s, h, WithAlpha(rgb, 102, 102), fallLife * 0.01});
      const float endY = target.y + info.bottom - (h + 1.0f);
      particle.positionTrack = {MotionLerp3, EaseLinear, {x, endY, z}, {}};
      return true;
    }
  }
}

}  // namespace efEffect
