/*
 * Sends invisible emitters along straight lines and leaves rising smoke behind them. The two
 * launch functions turn a duration into a number of waves and create one emitter per wave, each
 * starting later than the one before through a negative clock. Every emitter then spawns its own
 * puffs in Update until its clock passes the time its path takes. The puffs live on by themselves,
 * so an emitter keeps no hold on them.
 */
#include "effect/library/fire/fire_breath.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/fire/fire_bolt.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr double kBreathSpeed = 100.0;
constexpr double kBreathPuffPeriod = 0.01;
constexpr double kBreathPuffLifetime = 0.4;
constexpr double kWaveSpacing = 0.2;

uint32_t BreathColor(int index) {
  switch (index) {
    case 2: return 0xc86464c8;
    case 3: return 0xa064fa14;
    case 4: return 0xc8969632;
    case 5: return 0xc8643296;
    case 6: return 0xc8c86432;
    // Indices outside 2 to 6, including 0 and negative ones, get the orange.
    default: return 0xc8c85032;
  }
}

void LaunchWaves(const D3DXVECTOR3& source, const D3DXVECTOR3& end, float halfSize, uint32_t color, int waves) {
  for (int j = 0; j < waves; ++j) {
    // The effect is listed on construction, so release gives up the pointer without destroying it.
    // Wave j starts 0.2 * j seconds late.
    std::make_unique<CFireBreath>(source, end, halfSize, color, true, kWaveSpacing * j).release();
  }
}

void PlayBreathSounds() {
  PlayEffectSound("ef064", 100);
  PlayEffectSound("ef063", 100);
}

}  // namespace

CFireBreath::CFireBreath(const D3DXVECTOR3& startIn, const D3DXVECTOR3& endIn, float halfSize, uint32_t colorIn,
                         bool puffsInLayer3, double delay)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, -delay, kRegisterInsert),
      start(startIn),
      end(endIn),
      half_size(halfSize),
      color(colorIn),
      puffs_in_layer3(puffsInLayer3) {
  const D3DXVECTOR3 path = end - start;
  duration = D3DXVec3Length(&path) / kBreathSpeed;
}

bool CFireBreath::Update(double dt) {
  // A breath onto its own start has no way to go: nothing to emit along it.
  if (!(duration > 0.0)) return false;
  const uint64_t puffs = TickCount(elapsed, dt, kBreathPuffPeriod);
  for (uint64_t k = 0; k < puffs; ++k) {
    // The clock already includes dt, so elapsed - dt is the start of this step and the puffs are
    // spread over it, one unit apart. On a 50 unit path (0.5 s) with elapsed 0.26 and dt 0.02, the
    // first two sit at t 0.48 and 0.5; at 0.5 the size factor is 0.6.
    const double t = ((elapsed - dt) + kBreathPuffPeriod * static_cast<double>(k)) / duration;
    const D3DXVECTOR3 p = start + (end - start) * static_cast<float>(t);
    const float size = half_size * velkor::draw_uniform_real({0.7f, 0.8f}) * static_cast<float>(0.2 + 0.8 * t);
    SpawnBreathSmoke(p, color, size, puffs_in_layer3 ? 3 : 5, kBreathPuffLifetime);
  }
  return duration > elapsed;
}

int BreathWaveCount(float seconds) {
  const double waves = static_cast<double>(seconds) / 0.2;
  // Written as a negation so that NaN takes this branch. The cap below is tested before the cast,
  // because converting a double too large for int is undefined. 0.7 s gives 3.5 and so 3 waves.
  if (!(waves > 1.0)) return 1;
  return waves >= kMostBreathWaves ? kMostBreathWaves : static_cast<int>(waves);
}

void LaunchFireBreathFan(const D3DXVECTOR3& source, const D3DXVECTOR3& target, float halfSize, int colorIndex,
                         float seconds) {
  const uint32_t color = BreathColor(colorIndex);
  const D3DXVECTOR3 v = target - source;
  const int waves = BreathWaveCount(seconds);
  for (int k = 0; k < 5; ++k) {
    D3DXMATRIX turn;
    // The angles run from -36 to 36 degrees, and k 2 is the straight shot. Turning about y keeps
    // both height and length, so all five breaths take equally long. One second of breath makes 5
    // * 5 = 25 emitters.
    D3DXMatrixRotationY(&turn, static_cast<float>(k - 2) * kHalfTurn / 10.0f);
    D3DXVECTOR3 w;
    D3DXVec3TransformNormal(&w, &v, &turn);
    LaunchWaves(source, source + w, halfSize, color, waves);
  }
  PlayBreathSounds();
}

void LaunchFireBreathLine(const SEffectRequest& request, uint32_t color) {
  // Here param1 is the breath's length in seconds. The sounds play once for the whole launch, not
  // per wave.
  LaunchWaves(request.position, request.target, request.scale, color, BreathWaveCount(request.param1.AsFloat()));
  PlayBreathSounds();
}

CBillboard* SpawnBreathSmoke(const D3DXVECTOR3& position, uint32_t color, float halfSize, int layer,
                             double lifetime) {
  const float s = halfSize * (0.4f + 0.2f * DrawBelowOne());
  CBillboard* puff = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, s, s, color, 0.0f), layer, lifetime), "smoke");
  if (puff == nullptr) return nullptr;
  const float a = kFullTurn * DrawBelowOne();
  const float r = 2.0f * DrawBelowOne();
  const D3DXVECTOR3 v(r * std::cos(a) * halfSize, 0.0f, r * std::sin(a) * halfSize);
  // The negative factor pulls against the outward speed. Being stronger than -1, it turns the puff
  // back before its life is over, while k lifts it.
  const float g = -1.3f - 0.3f * DrawBelowOne();
  const float k = 1.5f + 0.5f * DrawBelowOne();
  // Dividing speeds by the lifetime and accelerations by its square keeps the shape and reach of
  // the drift the same for every lifetime. The lifetime must not be zero.
  const double squared = lifetime * lifetime;
  puff->positionTrack = {MotionBallistic3,
                         EaseLinear,
                         {static_cast<float>(v.x / lifetime), 0.0f, static_cast<float>(v.z / lifetime)},
                         {static_cast<float>(g * v.x / squared), static_cast<float>(k * halfSize / squared),
                          static_cast<float>(g * v.z / squared)}};
  SetSizeTrack(*puff, EaseLinear, 2.4f * s, 2.4f * s);
  SetEnvelope(*puff, 0.2f, 0.6f);
  return puff;
}

}  // namespace efEffect
