/*
 * Builds flying bolts of fire and steps them along their paths. Each derived constructor works out
 * start, end and duration and then reaches Build, directly or through FlyToGround; Build puts a
 * carrier owned by the effect and a separate smoke ball on the same path. From then on Update
 * moves the carrier and drops puffs where it stands. The free functions for carriers, puffs and
 * rectangles keep no state, so other effects can run carriers of their own with them.
 */
#include "effect/library/fire/fire_bolt.h"

#include <cmath>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/screen_rect.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kBoltLayer = 5;
constexpr double kBoltPuffLifetime = 0.4;
constexpr float kBoltSpeed = 20.0f;
constexpr uint32_t kBoltOrange = 0xc8c85032;

SBillboardTrack<3> StraightTo(const D3DXVECTOR3& end) { return {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}}; }

}  // namespace

std::unique_ptr<CBillboard> MakeBoltCarrier(const D3DXVECTOR3& start, const SBillboardTrack<3>& path, float halfSize,
                                            uint32_t carrierColor, uint32_t ballColor, double lifetime,
                                            bool ballDepth) {
  // The carrier goes to the caller alone, who has to advance its clock and keep it alive; only the
  // ball is handed on for registration.
  auto carrier = std::make_unique<CBillboard>(WholeTextureDesc(start, halfSize, halfSize, carrierColor, 0.0f),
                                              kBoltLayer, lifetime);
  carrier->positionTrack = path;
  auto made = std::make_unique<CBBAfter>(WholeTextureDesc(start, halfSize, halfSize, ballColor, 0.0f), kBoltLayer,
                                         lifetime);
  // A null ball costs only the look: the carrier is still returned and flies the path.
  if (CBBAfter* ball = RegisterWithTexture(std::move(made), "smoke")) {
    ball->positionTrack = path;
    ball->sizeTrack = {MotionLerp2, EaseLinear, {0.0f, 0.0f}, {}};
    SetEnvelope(*ball, 0.1f, 1.0f);
    // With these two values about nine images (0.3 / 0.033) trail the ball at a time.
    ball->afterImageInterval = 0.033;
    ball->afterImageLife = 0.3;
    ball->depthTest = ballDepth;
  }
  return carrier;
}

void DropBoltPuffs(const D3DXVECTOR3& at, uint32_t color, float halfSize, uint64_t count, bool depthTest) {
  for (uint64_t i = 0; i < count; ++i) {
    const float size = halfSize * velkor::draw_uniform_real({0.7f, 0.8f});
    if (CBillboard* puff = SpawnSmokeBillboard(at, color, size, nullptr, kBoltPuffLifetime)) puff->depthTest = depthTest;
  }
}

void AppendShrunkRect(const CBillboard& carrier, std::vector<platform::win::RECT>& rects) {
  float r[4];
  carrier.GetScreenRect(r);
  // Both sizes are measured before an edge moves, since each edge is shifted by a fifth of the
  // full size. An x span of 10 to 20 becomes 12 to 18.
  const float width = r[2] - r[0];
  const float height = r[1] - r[3];
  r[0] += 0.2f * width;
  r[2] -= 0.2f * width;
  r[1] -= 0.2f * height;
  r[3] += 0.2f * height;
  rects.push_back(ToScreenRect(r));
}

CFireBolt::CFireBolt(int layerIn, double elapsedIn, int registerKind, float halfSize, uint32_t colorIn)
    : CEffect(layerIn, kEffectBaseGroup, kEffectBaseGroup, elapsedIn, registerKind),
      half_size(halfSize),
      color(colorIn) {}

// Defined here because the header only forward-declares CBillboard, and unique_ptr needs the
// complete type to delete it.
CFireBolt::~CFireBolt() = default;

void CFireBolt::Build(const SBillboardTrack<3>& path, uint32_t carrierColor, bool smokeBallDepth) {
  // Reads start, half_size, color and duration, so a constructor must set them before it calls
  // Build.
  carrier = MakeBoltCarrier(start, path, half_size, carrierColor, color, duration, smokeBallDepth);
  PlayEffectSound("ef064", 100);
  PlayEffectSound("ef063", 100);
}

void CFireBolt::FlyToGround(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) {
  start = D3DXVECTOR3(position.x, position.y, position.z - 1.0f);
  D3DXVECTOR3 d;
  D3DXVec3Normalize(&d, &direction);
  // This point lies one second of flight ahead, so f is the flight time in seconds. Straight down
  // from y 10, e.y is -10 and f is -10 / -20 = 0.5.
  const D3DXVECTOR3 e = start + d * kBoltSpeed;
  float f = -start.y / (e.y - start.y);
  // The negated comparisons also catch NaN. Level and rising directions and a start below the
  // ground get f 0, a flight of no length.
  if (!(d.y < 0.0f) || !(f >= 0.0f) || !std::isfinite(f)) f = 0.0f;
  end = D3DXVECTOR3(start.x + f * (e.x - start.x), f > 0.0f ? 0.0f : start.y, start.z);
  duration = f;
  Build(StraightTo(end), color, false);
}

bool CFireBolt::AdvanceCarrier(double step) {
  // The effect owns the carrier's clock and moves it on before Update evaluates the path.
  carrier->elapsed += step;
  return carrier->Update(step);
}

void CFireBolt::DropPuffs(double step, bool depthTest) {
  // Puffs due in the same step all land at the carrier's current position, however long the step
  // was.
  DropBoltPuffs(carrier->position, color, half_size, TickCount(elapsed, step, kBoltPuffPeriod), depthTest);
}

bool CFireBolt::Update(double dt) {
  if (carrier == nullptr) return false;
  const double step = GatedStep(*this, dt);
  // The carrier moves first, so puffs appear at its new place and the step that ends the flight
  // drops none.
  if (!AdvanceCarrier(step)) return false;
  DropPuffs(step, false);
  return true;
}

void CFireBolt::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendShrunkRect(*carrier, rects);
}

CFireBall::CFireBall(const D3DXVECTOR3& position, float directionX, float directionY, float halfSize,
                     uint32_t colorIn, double startTime)
    : CFireBolt(kBoltLayer, startTime, kRegisterNone, halfSize, colorIn) {
  FlyToGround(position, D3DXVECTOR3(directionX, directionY, 0.0f));
}

CFireBreath2::CFireBreath2(const D3DXVECTOR3& position, float mirror, float angleFraction, float halfSize,
                           uint32_t colorIn, double startTime)
    : CFireBolt(kBoltLayer, startTime, kRegisterNone, halfSize, colorIn) {
  // The fraction counts half turns below the horizontal: 0.25 gives -45 degrees, down along +x.
  // The mirrored angle is 225 degrees, equally steep along -x.
  float a = -kHalfTurn * angleFraction;
  if (mirror < 0.0f) a = kHalfTurn - a;
  FlyToGround(position, D3DXVECTOR3(std::cos(a), std::sin(a), 0.0f));
}

CRotateFireBall::CRotateFireBall(const D3DXVECTOR3& centre, float startTurn, float halfSize, double startTime)
    : CFireBolt(kBoltLayer, startTime, kRegisterNone, halfSize, kBoltOrange) {
  start = centre;
  end = centre;
  duration = 3.0;
  // The sign of startTurn also picks the sense of rotation, with 0 counted as positive. 0.25 runs
  // from a quarter turn to 1.25 turns, -0.25 from -0.25 to -1.25.
  const float turn = startTurn >= 0.0f ? 1.0f : -1.0f;
  const float fullTurn = 2.0f * kHalfTurn;
  Build({OrbitTrack, EaseLinear, {0.0f, fullTurn * startTurn, 0.0f},
         {0.0f, fullTurn * (startTurn + turn), 5.0f * halfSize}},
        color, false);
}

CSpFire::CSpFire(const D3DXVECTOR3& target, float halfSize, float angle, float distance, double flightTime)
    : CFireBolt(kEffectControllerLayer, 0.0, kRegisterInsert, halfSize, kBoltOrange) {
  end = D3DXVECTOR3(target.x, target.y, target.z - 1.0f);
  D3DXVECTOR3 away;
  const D3DXVECTOR3 raw(std::sin(angle), std::cos(angle), 0.0f);
  D3DXVec3Normalize(&away, &raw);
  // At angle 0 the bolt starts right above the target in y. The caller gives the flight time, so
  // the speed is distance / flightTime and not kBoltSpeed.
  start = end + away * distance;
  duration = flightTime;
  Build(StraightTo(end), color, false);
}

}  // namespace efEffect
