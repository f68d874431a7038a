/*
 * Runs a two-stage shot: one carrier flies first, and the step that ends its flight swaps it for
 * eight smaller ones. LaunchFireBurst works out the flight and hands over the first carrier, which
 * Update advances until Burst replaces it. Later steps advance the small bolts and drop those that
 * have finished, and the effect ends when none is left. A global flag is set around launching and
 * updating so that whatever is spawned meanwhile sees it.
 */
#include "effect/library/fire/fire_burst.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/fire/fire_bolt.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kBurstBolts = 8;
constexpr float kBurstBoltReach = 30.0f;
constexpr double kBurstBoltLifetime = 1.5;

// The child-update flag follows the burst's own group while it runs.
class InheritScope {
 public:
  explicit InheritScope(bool inherit) { EffectInheritFlag = inherit; }
  // Clears the flag instead of restoring its former value, so an inner scope would end the effect
  // of an outer one.
  ~InheritScope() { EffectInheritFlag = false; }
  InheritScope(const InheritScope&) = delete;
  InheritScope& operator=(const InheritScope&) = delete;
};

}  // namespace

std::unique_ptr<CBillboard> SpawnFireBolt(const D3DXVECTOR3& start, uint32_t color, float angle, float distance,
                                          double lifetime, float halfSize) {
  const D3DXVECTOR3 end = start + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0.0f) * distance;
  return MakeBoltCarrier(start, {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}}, halfSize, color, color,
                         lifetime, false);
}

CFireBurst::CFireBurst(const D3DXVECTOR3& startIn, float halfSize, uint32_t colorIn, double startTime)
    : CEffect(5, kEffectBaseGroup, kEffectBaseGroup, startTime, kRegisterNone),
      start(startIn),
      half_size(halfSize),
      color(colorIn) {}

CFireBurst::~CFireBurst() = default;

void CFireBurst::Burst() {
  // A copy, since the carrier holding the position is destroyed at the end of this method.
  const D3DXVECTOR3 at = carrier->position;
  SpawnCylinderWaveNoZ(at, 0x8cffffff, 6.0f * half_size, color, 1.0f, 0.7);
  // The bolts are 45 degrees apart; half of the bursts are turned by 22.5 degrees, half a gap.
  // Each bolt covers 30 units in 1.5 s, which is again 20 units per second.
  const float base = (velkor::random_u32() & 1u) == 0 ? kHalfTurn / 8.0f : 0.0f;
  for (int i = 0; i < kBurstBolts; ++i) {
    bolts.push_back(SpawnFireBolt(at, color, base + static_cast<float>(i) * kHalfTurn / 4.0f, kBurstBoltReach,
                                  kBurstBoltLifetime, 0.3f * half_size));
  }
  for (const char* sound : {"ef060", "ef061", "ef064", "ef063"}) PlayEffectSound(sound, 100);
  carrier.reset();
}

bool CFireBurst::AdvanceBolts(double step) {
  for (auto bolt = bolts.begin(); bolt != bolts.end();) {
    (*bolt)->elapsed += step;
    if ((*bolt)->Update(step)) {
      ++bolt;
    } else {
      bolt = bolts.erase(bolt);
    }
  }
  return !bolts.empty();
}

bool CFireBurst::Update(double dt) {
  const double step = GatedStep(*this, dt);
  // Has to stand before the work below, because Burst and the puffs spawn while the scope is open.
  const InheritScope inherit(updateMask == kEffectAttachedGroup);
  if (carrier != nullptr) {
    carrier->elapsed += step;
    if (!carrier->Update(step)) Burst();
  } else if (!AdvanceBolts(step)) {
    return false;
  }
  const uint64_t puffs = TickCount(elapsed, step, kBoltPuffPeriod);
  // The carrier is tested again because Burst may just have reset it; in that step the puffs
  // already come from the eight new bolts.
  if (carrier != nullptr) {
    DropBoltPuffs(carrier->position, color, half_size, puffs, false);
  } else {
    for (const auto& bolt : bolts) DropBoltPuffs(bolt->position, color, half_size, puffs, false);
  }
  return true;
}

void CFireBurst::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendShrunkRect(*carrier, rects);
  for (const auto& bolt : bolts) AppendShrunkRect(*bolt, rects);
}

CFireBurst* LaunchFireBurst(const SEffectRequest& request, uint32_t color) {
  const InheritScope inherit(request.param2.AsFloat() != 0.0f);
  const D3DXVECTOR3 start(request.position.x, request.position.y, request.position.z - 1.0f);
  // Same angle rule as CFireBreath2: param1 counts half turns downwards, and a negative x
  // direction mirrors the shot.
  float a = -kHalfTurn * request.param1.AsFloat();
  if (request.direction.x < 0.0f) a = kHalfTurn - a;
  const float y = request.position.y;
  const float sinA = std::sin(a);
  const float cosA = std::cos(a);
  float distance = 0.0f;
  double lifetime = 0.0;
  // A sine of exactly zero would divide by zero, so distance and lifetime then stay 0.
  if (sinA != 0.0f) {
    const float across = y * cosA / sinA;
    const float down = y * sinA;
    distance = std::sqrt(across * across + down * down);
    // Only the height counts here: from y 9 the flight takes 0.5 s at any slope.
    lifetime = std::fabs(y / 18.0f);
  }
  // Both are reset together, so a bolt never gets an endless path or an endless life.
  if (!std::isfinite(distance) || !std::isfinite(lifetime)) {
    distance = 0.0f;
    lifetime = 0.0;
  }
  auto burst = std::make_unique<CFireBurst>(start, request.scale, color, request.start);
  // The constructor leaves the carrier null. Without this assignment the first Update would find
  // no bolts either and end the effect.
  burst->carrier = SpawnFireBolt(start, color, a, distance, lifetime, request.scale);
  PlayEffectSound("ef064", 100);
  PlayEffectSound("ef063", 100);
  return burst.release();
}

}  // namespace efEffect
