/*
 * Turns a request into a controller that lays flames along x on a timer. CreateGroundFlame decodes
 * the count and direction, and CGroundFlame::Update calls SpawnFlame for flames that have come
 * due. SpawnFlame starts the visible parts, among them a CFlame that emits smoke through
 * SpawnFlameSmoke, and lets go of them, keeping just an undrawn rectangle per flame. Both Update
 * methods count ticks from `elapsed` and the step, so that clock must already include the step
 * when they spawn.
 */
#include "effect/library/fire/ground_flame.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/screen_rect.h"
#include "effect/library/common/tick_count.h"
#include "effect/library/auras/upper.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kFlameLayer = 5;
constexpr double kPuffInterval = 0.03;
constexpr uint32_t kPillarColor = 0xc8c85032;

// trunc(value) as a signed count within ±kMostGroundFlames; NaN is 0.
int FlameCountOf(float value) {
  // Written as a negated test so that NaN, which fails the comparison, also returns here and never
  // reaches the integer cast.
  if (!(std::fabs(value) >= 1.0f)) return 0;
  // The clamp comes before the cast because converting a float outside the range of int is
  // undefined. 1000.0 gives 64 and -2.7 gives -2.
  const float bounded = std::fmax(std::fmin(value, static_cast<float>(kMostGroundFlames)),
                                  -static_cast<float>(kMostGroundFlames));
  return static_cast<int>(std::trunc(bounded));
}

}  // namespace

CFlame::CFlame(double durationIn, double puffLifetime, double intervalIn, const D3DXVECTOR3& positionIn,
               float halfSize, float riseIn, uint32_t colorIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      puff_lifetime(puffLifetime),
      interval(intervalIn),
      position(positionIn),
      half_size(halfSize),
      rise(riseIn),
      color(colorIn) {}

bool CFlame::Update(double dt) {
  // A zero interval has no ticks to count, so nothing is emitted, yet the effect still runs out
  // its duration.
  if (interval != 0.0) {
    const uint64_t puffs = TickCount(elapsed, dt, interval);
    for (uint64_t i = 0; i < puffs; ++i) SpawnFlameSmoke(position, color, half_size, rise, puff_lifetime);
  }
  return duration > elapsed;
}

CGroundFlame::CGroundFlame(const D3DXVECTOR3& positionIn, float aimIn, float scaleIn, uint32_t colorIn,
                           int flameCount, bool pillarsIn, double start)
    : CEffect(kFlameLayer, kEffectBaseGroup, kEffectBaseGroup, start, kRegisterNone),
      position(positionIn),
      aim(aimIn),
      scale(scaleIn),
      color(colorIn),
      flame_count(flameCount),
      pillars(pillarsIn) {}

CGroundFlame::~CGroundFlame() { ReleaseEffectResources(held); }

bool CGroundFlame::Update(double dt) {
  const double step = GatedStep(*this, dt);
  // Existing rectangles advance before new ones are spawned: SpawnFlame gives a fresh one its full
  // age, so stepping it in the same update would count that time twice. An ended one leaves a null
  // slot behind.
  for (auto& rect : flame_rects) {
    if (rect == nullptr) continue;
    rect->elapsed += step;
    if (!rect->Update(step)) rect.reset();
  }
  if (flames_spawned < flame_count) {
    const uint64_t due = TickCount(elapsed, step, interval);
    // A long step can owe several flames at once, and the second condition stops at flame_count
    // even if more ticks have passed.
    for (uint64_t i = 0; i < due && flames_spawned < flame_count; ++i) SpawnFlame();
  }
  // The last flame starts at (flame_count - 1) * interval and lasts flame_duration: 5 flames give
  // 0.4 + 0.8 = 1.2 s. With no flames the controller spawns nothing and ends at 0.7 s.
  return elapsed < (flame_count - 1) * interval + flame_duration;
}

void CGroundFlame::SpawnFlame() {
  const int k = flames_spawned;
  // With scale 2 and aim -1, flame 3 stands 1.5 * 2 * 3 = 9 units towards negative x.
  const D3DXVECTOR3 p(position.x + 1.5f * scale * aim * static_cast<float>(k), position.y + 0.3f, position.z);
  // Flame k was due at k * interval, so at elapsed 0.32 flame 3 is already 0.02 s old. Only its
  // rectangle gets this head start.
  const double age = elapsed - k * interval;

  SBillboardDesc desc = WholeTextureDesc(p, scale, 0.0f, 0xffffffff, 0.0f);
  desc.pivotX = 0.0f;
  desc.pivotY = 1.0f;
  auto rect = std::make_unique<CBillboard>(desc, kFlameLayer, flame_duration);
  const float w = pillars ? 1.2f : 1.0f;
  rect->sizeTrack = {MotionLerp2, EaseRiseQuarter, {w * scale, 1.5f * w * scale}, {}};
  rect->elapsed = age;
  flame_rects.push_back(std::move(rect));

  // Puffs are emitted for half the flame's life and live for the other half, so the last ones end
  // at about 0.8 s, together with the flame.
  const double puffTime = 0.5 * flame_duration;
  std::make_unique<CFlame>(puffTime, puffTime, kPuffInterval, p, 1.5f * scale, 3.0f * scale, color).release();
  PlayEffectSound("ef064", 100);

  for (int i = 0; i < 2; ++i) {
    const float s = 2.8f * scale * (0.8f + 0.4f * DrawAmount());
    SpawnWindParticle(p, color, flame_duration, 0.4f * s, s, kFlameLayer);
    SpawnWindParticle(p, color, flame_duration, 0.2f * s, 0.7f * s, kFlameLayer);
  }
  if (pillars) std::make_unique<CUpper>(p, 1.2f * scale, kPillarColor, 1.0f, false, kFlameLayer).release();

  // The count goes up only after k has placed the flame; "ef063" then sounds once, with the last
  // flame of a pillared row.
  if (++flames_spawned == flame_count && pillars) PlayEffectSound("ef063", 100);
}

void CGroundFlame::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  for (const auto& rect : flame_rects) {
    if (rect == nullptr) continue;
    float r[4];
    rect->GetScreenRect(r);
    rects.push_back(ToScreenRect(r));
  }
}

// The sign of the count only picks the direction: param1 -3.7 with direction.x 1 gives n = -3,
// hence three flames with aim -1.
CGroundFlame* CreateGroundFlame(const SEffectRequest& request, uint32_t color, bool pillars) {
  const int n = FlameCountOf(request.param1.AsFloat());
  const float aim = n < 0 ? -request.direction.x : request.direction.x;
  return std::make_unique<CGroundFlame>(request.position, aim, request.scale, color, std::abs(n), pillars,
                                        request.start)
      .release();
}

void SpawnFlameSmoke(const D3DXVECTOR3& position, uint32_t color, float halfSize, float rise, double lifetime) {
  const float s0 = halfSize * (0.4f + 0.2f * DrawAmount());
  CBillboard* puff = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, s0, s0, color, 0.0f), kFlameLayer, lifetime),
      "smoke_00");
  if (puff == nullptr) return;
  // Each draw has its own statement, which fixes the order in which the random numbers are used.
  const float a = kFullTurn * DrawAmount();
  const float r = 5.0f * DrawAmount();
  const D3DXVECTOR3 v(r * std::cos(a) * halfSize, 0.0f, r * std::sin(a) * halfSize);
  // Being negative, g makes the horizontal acceleration oppose the drift v, so the puff slows
  // sideways while k speeds its climb.
  const float g = -1.3f - 0.3f * DrawAmount();
  const float k = (2.0f + 0.5f * DrawAmount()) * halfSize;
  const float pitch = kFullTurn * DrawAmount();
  const float yaw = kFullTurn * DrawAmount();
  const D3DXVECTOR3 d = UnitVectorOfAngles(pitch, yaw);
  // Speeds are divided by the lifetime and accelerations by its square, so the travel over a whole
  // life does not depend on its length. The lifetime must not be zero.
  const double squared = lifetime * lifetime;
  puff->positionTrack = {MotionBallistic3,
                         EaseLinear,
                         {static_cast<float>((d.x * halfSize + v.x) / lifetime),
                          static_cast<float>(0.8f * rise / lifetime),
                          static_cast<float>((d.z * halfSize + v.z) / lifetime)},
                         {static_cast<float>(g * v.x / squared), static_cast<float>(k / squared),
                          static_cast<float>(g * v.z / squared)}};
  SetSizeTrack(*puff, EaseLinear, 2.4f * s0, 2.4f * s0);
  SetEnvelope(*puff, 0.2f, 0.6f);
}

}  // namespace efEffect
