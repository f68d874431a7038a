/*
 * Turns elapsed time into a count of 0.015 s ticks and throws one lightning bolt per tick from a
 * fixed centre, with two sparks unless `sparks` is zero. Create builds the emitter; from then on
 * Update drives it, calling Emit for each tick that passed, and Emit calls EmitSpark. Bolts and
 * sparks are effects of their own with their own lifetimes. `emitted` carries over between
 * updates, and reaching its limit ends the emitter.
 */
#include "effect/lightning/thunder_ball.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kEmitterLayer = 16;
constexpr double kTickSeconds = 0.015;
constexpr double kTickReachStep = 0.03;  // the reach advances by twice the tick
constexpr double kBoltsPerSecond = 35.0;
constexpr double kBoltLifetime = 0.7;
constexpr int kSparkLayer = 5;
constexpr uint32_t kCoolSparkColour = 0xFF6464C8;
constexpr uint32_t kWarmSparkColour = 0xFFC86432;

float Amount() { return velkor::draw_uniform_real(kEffectAmountRange); }

// trunc(value) saturated to 64 bits; NaN gives 0.
int64_t Truncated(double value) {
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
}

}  // namespace

CThunderBall::CThunderBall(const D3DXVECTOR3& position, float size, float widthFactor, bool cool, double lifetime)
    : CEffect(kEmitterLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      lifetime(lifetime),
      position(position),
      size(size),
      widthFactor(widthFactor),
      s(size / 18.0f),
      cool(cool) {}

CThunderBall* CThunderBall::Create(const D3DXVECTOR3& position, float size, float widthFactor, bool cool,
                                   double lifetime) {
  return new CThunderBall(position, size, widthFactor, cool, lifetime);
}

bool CThunderBall::Update(double dt) {
  // Counting the tick boundaries crossed since the last update needs `elapsed` to include dt
  // already. With elapsed 0.050 and dt 0.033 it is 3 - 1 = 2 bolts, and the leftover fraction
  // counts towards the next update.
  const int64_t ticks = Truncated(elapsed / kTickSeconds) - Truncated((elapsed - dt) / kTickSeconds);
  const int64_t lastBolt = Truncated(lifetime * kBoltsPerSecond);
  for (int64_t k = 0; k < ticks; ++k) {
    Emit(dt, k);
    ++emitted;
    // Tested after emitting, so a limit of zero still throws one bolt; a lifetime of 2 stops at
    // 70.
    if (emitted >= lastBolt) return false;
  }
  return true;
}

void CThunderBall::Emit(double dt, int64_t tick) {
  const float boltWidth = (0.4f * Amount() + 0.6f) * s * widthFactor;
  const float boltJitter = (0.4f * Amount() + 1.8f) * s;
  const int32_t count = 5 + velkor::draw_uniform_int({0, 2147483647}) % 4;

  const double t = ((elapsed - dt) + static_cast<double>(tick) * kTickReachStep) / (lifetime * 0.5);
  // The fourth root opens fast and then slows: t = 0.0625 already gives half of size * s.
  const float reach = size * s * static_cast<float>(std::sqrt(std::sqrt(t)));
  const D3DXVECTOR3 direction = RandomUnitVector();
  const D3DXVECTOR3 end = position + direction * reach;
  const D3DXVECTOR3 middle = (position + end) / 2.0f;

  auto* volt = new CLightningVolt(position, middle, end, boltWidth, boltJitter, count, kBoltLifetime);
  volt->taper = true;
  volt->depthTest = false;
  if (!cool) LoadEffectTexture(&volt->texture, "thunder_04");

  if (sparks != 0) {
    EmitSpark();
    EmitSpark();
  }
}

void CThunderBall::EmitSpark() const {
  const double life = RandomUnit() * 0.3 + 0.5;
  const float z = (1.6f * Amount() + 0.8f) * s;
  const D3DXVECTOR3 away = RandomUnitVector();
  const D3DXVECTOR3 target = position + away * ((16.0f * Amount() + 1.0f) * s);

  SBillboardDesc desc;
  const float sparkSize[2] = {z, z};
  const float window[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  SetBillboardDesc(&desc, position, sparkSize, cool ? kCoolSparkColour : kWarmSparkColour, 0.0f, window);
  auto spark = std::make_unique<CBillboard>(desc, kSparkLayer, life);
  spark->depthTest = false;
  spark->positionTrack = {MotionLerp3, EaseSqrt, {target.x, target.y, target.z}, {}};
  spark->alphaTrack = {MotionEnvelope1, EaseFlicker, {0.0f}, {1.0f}};
  // A non-null result means the manager has taken the spark, so ownership is let go; otherwise the
  // unique_ptr deletes it here.
  if (CVertexMgr::AddWithTexture("ball_02", spark.get()) != nullptr) spark.release();
}

}  // namespace efEffect
