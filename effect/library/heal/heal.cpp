/*
 * Surrounds a point with crosses or balls from two controllers. The larger one winds a double
 * helix up to a point above the position; its cross form then bursts there and may go on to a
 * sparkle phase, for which the clock is reset. The simple one lets crosses fall for 0.4 s with a
 * few sparkle pairs among them. Both share the cross maker, the flicker and the sparkle pair, read
 * their position anew in each update so that they can follow a moving unit, and end at once when
 * stopped.
 */
#include "effect/library/heal/heal.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/random_direction.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kHealParticleLayer = 5;
constexpr double kHelixPeriod = 0.02;
constexpr double kHelixTime = 0.7;
constexpr double kHealSparklePeriod = 0.05;
constexpr double kHealRainPeriod = 0.01;
constexpr double kRainSparklePeriod = 0.1;
constexpr double kSimpleHealTime = 0.4;
constexpr int kHealBurstCrosses = 32;
constexpr float kHealHalfTurn = 3.1415927f;

// The cross every heal throws: lifetime, half size and turn drawn in that order, still invisible.
CBillboard* SpawnHealCross(const D3DXVECTOR3& point, uint32_t rgb, float particleSize) {
  // A draw of 0.5 gives 0.65 × 2.2 = 1.43 s. The cross takes a colour with zero alpha, so a caller
  // that sets no alpha track leaves it unseen.
  const double lifetime = (0.5f + 0.3f * DrawAmount()) * 2.2f;
  const float half = (0.4f + 0.6f * DrawAmount()) * particleSize;
  const float rotation = kFullTurn * DrawBelowOne();
  return RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(point, half, half, rgb, rotation), kHealParticleLayer, lifetime),
      "cross_00");
}

// Five flickers up to a random share of the alpha byte.
void FlickerIn(CBillboard& cross, int alphaByte) {
  cross.alphaTrack = {MotionLerp1, EaseAbsSinFive, {DrawSparkleAlpha(alphaByte)}, {}};
}

}  // namespace

// The byte must not be negative, since it is cast to unsigned. Division truncates: for 200 the
// level runs from 128 × 200 / 255 = 100 to 254 × 200 / 255 = 199.
float DrawSparkleAlpha(int alphaByte) {
  const uint32_t level = (velkor::random_u32() % 127u + 128u) * static_cast<uint32_t>(alphaByte) / 255u;
  return static_cast<float>(level) / 255.0f;
}

void HoldHealTextures(SEffectResources& held) {
  for (const char* name : {"cross_00", "cross_01", "circle_01"}) {
    D3DTexture* texture = nullptr;
    // A texture that fails to load is left out, so the owner later destroys just those it got.
    if (LoadEffectTexture(&texture, name)) held.textures.push_back(texture);
  }
}

void SpawnHealSparklePair(const D3DXVECTOR3& feet, float spread, uint32_t rgb, float particleSize) {
  const D3DXVECTOR3 centre(feet.x, feet.y + 2.5f * spread, feet.z);
  for (int i = 0; i < 2; ++i) {
    const D3DXVECTOR3 direction = DrawPitchFirstDirectionBelowOne();
    // The distance from the centre is 2.1 spreads at a draw of 0 and 3.3 at 0.5. The second
    // sparkle of the pair is drawn from a range twice as large as the first.
    const D3DXVECTOR3 point = centre + direction * (3.0f * spread * (0.7f + 0.8f * DrawAmount()));
    const double lifetime = 1.0f + 0.5f * DrawAmount();
    const float size = (0.8f + 0.4f * DrawAmount()) * (i == 0 ? 2.0f : 4.0f) * particleSize;
    SpawnCrossSparkle(point, rgb | 0xFF000000u, lifetime, size, 0.7853982f, 0.0);
  }
}

// Keeps the colour in two forms: balls use it whole, alpha included, while crosses take the bare
// rgb and get their alpha from the flicker.
CHeal::CHeal(const D3DXVECTOR3& positionIn, uint32_t colorIn, int sparkleTicks, bool crossesIn, float spreadIn,
             float particleSize)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      spread(spreadIn),
      particle_size(particleSize),
      color(colorIn),
      rgb(colorIn & 0x00FFFFFFu),
      alpha(static_cast<int>(colorIn >> 24)),
      sparkle_ticks(sparkleTicks),
      crosses(crossesIn) {
  HoldHealTextures(held);
  PlayEffectSound("ef071", 100);
}

CHeal::~CHeal() { DestroyEffectResources(held); }

void CHeal::SetPosition(const D3DXVECTOR3& value) { position = value; }
// The level is not a brightness here. Any value but 0 clears the stop again, so a heal stopped and
// revived between two updates goes on.
void CHeal::SetAlive(int level) { stopped = level == 0; }

bool CHeal::Update(double dt) {
  if (stopped) return false;
  if (phase == 1) return Sparkle(dt);
  const uint64_t ticks = TickCount(elapsed, dt, kHelixPeriod);
  for (uint64_t k = 0; k < ticks; ++k) {
    // Ticks are placed from the start of the frame, one period apart, so a long frame still lays a
    // chain of particles along the helix and not a clump at one spot.
    const double t = elapsed - dt + kHelixPeriod * static_cast<double>(k);
    // The cap keeps 1 - u from going negative in the frame that overshoots 0.7 s; the square root
    // would then give NaN.
    const float u = static_cast<float>(std::min(kHelixTime, t) / kHelixTime);
    const float turn = 2.0f * kFullTurn * u;
    // The fourth root holds the helix wide and closes it late. With a spread of 1 at 0.35 s, u is
    // 0.5: one full turn done, radius 3 × 0.84 = 2.52, height 2.5.
    const float radius = 3.0f * spread * std::sqrt(std::sqrt(1.0f - u));
    const float y = position.y + 5.0f * spread * u;
    const float dx = std::cos(turn) * radius;
    const float dz = std::sin(turn) * radius;
    SpawnHelixParticle(position.x - dx, y, position.z - dz);
    SpawnHelixParticle(position.x + dx, y, position.z + dz);
  }
  if (elapsed < kHelixTime) return true;
  // The ball form ends here with no burst and no sparkles, whatever its tick count.
  if (!crosses) return false;
  Burst();
  if (sparkle_ticks == 0) return false;
  phase = 1;
  // The sparkle phase counts its ticks from zero; without the reset they would follow on from the
  // helix time.
  elapsed = 0.0;
  PlayEffectSound("ef108", 100);
  return true;
}

void CHeal::SpawnHelixParticle(float x, float y, float z) {
  const D3DXVECTOR3 point(x, y, z);
  if (!crosses) {
    const double lifetime = 0.5f + 0.3f * DrawAmount();
    const float half = (0.4f + 0.6f * DrawAmount()) * particle_size;
    const float rotation = kFullTurn * DrawBelowOne();
    CBillboard* ball = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(point, half, half, color, rotation), kHealParticleLayer, lifetime),
        "ball_05");
    if (ball == nullptr) return;
    // A rate, not a target: the ball sinks from wherever it was made, so no coordinates are
    // needed.
    ball->positionTrack = {MotionRate3, EaseSquare, {0.0f, -0.5f - 0.5f * DrawAmount(), 0.0f}, {}};
    SetEnvelope(*ball, 0.1f, 0.7f);
    return;
  }
  CBillboard* cross = SpawnHealCross(point, rgb, particle_size);
  if (cross == nullptr) return;
  cross->positionTrack = {MotionRate3, EaseSquare, {0.0f, -0.5f - 0.5f * DrawAmount(), 0.0f}, {}};
  const float sign = (velkor::random_u32() & 1u) != 0 ? -1.0f : 1.0f;
  const float turns = 2.0f * kHealHalfTurn - kHealHalfTurn * DrawAmount();
  // The rotation target is absolute, so the random starting angle is added; the cross turns
  // between half a turn and a full one, either way.
  cross->rotationTrack = {MotionLerp1, EaseLinear, {cross->desc.rotation + sign * turns}, {}};
  FlickerIn(*cross, alpha);
}

// Throws 32 crosses from the point where the helix closes, at five spreads above the position,
// with a random outward speed and a stronger upward one against a downward pull of 10.
void CHeal::Burst() {
  const D3DXVECTOR3 top(position.x, position.y + 5.0f * spread, position.z);
  for (int i = 0; i < kHealBurstCrosses; ++i) {
    CBillboard* cross = SpawnHealCross(top, rgb, particle_size);
    if (cross == nullptr) continue;
    const float a = kFullTurn * DrawBelowOne();
    const float speed = 3.0f * DrawAmount();
    const float rise = 5.0f + 3.0f * DrawAmount();
    cross->positionTrack = {MotionBallistic3, EaseLinear, {speed * std::cos(a), rise, speed * std::sin(a)},
                            {0.0f, -10.0f, 0.0f}};
    FlickerIn(*cross, alpha);
  }
}

bool CHeal::Sparkle(double dt) {
  // A positive count ends the heal in the loop below and never gets here again. A negative one
  // stops here at once and keeps the heal alive without sparkles until SetAlive(0).
  if (sparkle_count >= sparkle_ticks) return true;
  const uint64_t ticks = TickCount(elapsed, dt, kHealSparklePeriod);
  for (uint64_t k = 0; k < ticks; ++k) {
    SpawnHealSparklePair(position, spread, rgb, particle_size);
    if (++sparkle_count >= sparkle_ticks) return false;
  }
  return true;
}

// kRegisterNone leaves the object out of the running list, so whoever builds it has to list it. It
// holds no textures and plays no sound.
CSimpleHeal::CSimpleHeal(const D3DXVECTOR3& positionIn, float particleSize, uint32_t rgbIn, int alphaIn,
                         int sparkleTicks)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(positionIn),
      particle_size(particleSize),
      rgb(rgbIn),
      alpha(alphaIn),
      sparkle_ticks(sparkleTicks) {}

void CSimpleHeal::SetPosition(const D3DXVECTOR3& value) { position = value; }
void CSimpleHeal::SetAlive(int level) { stopped = level == 0; }

bool CSimpleHeal::Update(double dt) {
  if (stopped) return false;
  const D3DXVECTOR3 centre(position.x, position.y + 2.5f, position.z);
  const uint64_t drops = TickCount(elapsed, dt, kHealRainPeriod);
  for (uint64_t k = 0; k < drops; ++k) {
    const D3DXVECTOR3 direction = DrawPitchFirstDirectionBelowOne();
    // The shell is 1.5 from the centre at a draw of 0 and 2.55 at 0.5, then lifted by 2 so that
    // the crosses fall through the unit's space.
    D3DXVECTOR3 point = centre + direction * (3.0f * (0.5f + 0.7f * DrawAmount()));
    point.y += 2.0f;
    CBillboard* cross = SpawnHealCross(point, rgb, particle_size);
    if (cross == nullptr) continue;
    cross->positionTrack = {MotionLerp3, EaseSquare, {point.x, point.y - 3.0f - 2.0f * DrawAmount(), point.z}, {}};
    FlickerIn(*cross, alpha);
  }
  const uint64_t sparkles = TickCount(elapsed, dt, kRainSparklePeriod);
  // The tick limit ends the sparkles but not the heal, which runs on to 0.4 s by the clock.
  for (uint64_t k = 0; k < sparkles && sparkle_count < sparkle_ticks; ++k) {
    SpawnHealSparklePair(position, 1.0f, rgb, particle_size);
    ++sparkle_count;
  }
  return elapsed < kSimpleHealTime;
}

}  // namespace efEffect
