/*
 * Spawns short-lived smoke billboards that need no controller: after registration, motion, growth
 * and fade are written into each one's tracks. SpawnSmokeCluster builds on SpawnSmokeBlob, while
 * SpawnSmokePuffTrio makes its own puffs so that it can give them spin, spread and a scaled
 * lifetime.
 */
#include "effect/library/spawners/smoke_puffs.h"

#include <cmath>
#include <memory>

#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/motion.h"

namespace efEffect {

CBillboard* SpawnSmokeBlob(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* velocity) {
  const float h = (0.4f + 0.2f * DrawAmount()) * scale;
  const double lifetime = 0.7 + 0.2 * RandomUnit();
  CBillboard* blob = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, h, h, color, 0.0f), kSmokeLayer, lifetime), "smoke");
  if (blob == nullptr) return nullptr;
  if (velocity != nullptr) blob->positionTrack = {MotionRate3, EaseLinear, {velocity->x, velocity->y, velocity->z}, {}};
  SetSizeTrack(*blob, EaseLinear, 2.0f * h, 2.0f * h);
  SetEnvelope(*blob, 0.15f, 0.7f);
  return blob;
}

bool SpawnSmokeCluster(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* velocity,
                       double startElapsed) {
  const float y = position.y + 0.25f * scale;
  CBillboard* first = SpawnSmokeBlob(D3DXVECTOR3(position.x, y, position.z), color, scale, velocity);
  if (first != nullptr) first->elapsed = startElapsed;
  const float a = kFullTurn * DrawBelowOne();
  // With `scale` 10 the second blob sits 5 to 7 units from the first, at a random angle and the
  // same height, and is built with a scale of 5 to 7.
  const float k = 0.7f - 0.2f * DrawAmount();
  const float m = 0.5f + 0.2f * DrawAmount();
  const D3DXVECTOR3 beside(position.x + std::cos(a) * k * scale, y, position.z + std::sin(a) * k * scale);
  CBillboard* second = SpawnSmokeBlob(beside, color, m * scale, velocity);
  if (second != nullptr) second->elapsed = startElapsed;
  return true;
}

bool SpawnSmokePuffTrio(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* drift,
                        double startElapsed, double speed) {
  constexpr float kThirdTurn = kFullTurn / 3.0f;
  constexpr float kQuarterPi = 0.7853982f;
  constexpr float kHalfPi = 1.5707964f;
  const float base = kFullTurn * DrawAmount();
  for (int i = 0; i < 3; ++i) {
    const float h = (0.4f + 0.2f * DrawAmount()) * scale;
    const float spin = kFullTurn * DrawAmount();
    // A `speed` of 2 cuts the 0.8 to 1.2 s life to between 0.4 and 0.6 s; 0 is not allowed.
    const double lifetime = (0.8 + 0.4 * RandomUnit()) / speed;
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(position, h, h, color, spin), kSmokeLayer, lifetime);
    CBillboard* puff = RegisterWithTexture(std::move(made), "smoke_00");
    // The heading comes from `i`, so when one puff fails the others keep their places in the
    // three-way spread.
    if (puff == nullptr) continue;
    // Depth testing is switched off for the trio, which SpawnSmokeBlob does not do.
    puff->depthTest = false;
    const float v = (DrawAmount() + 1.5f) * scale;
    const float heading = base + static_cast<float>(i) * kThirdTurn;
    D3DXVECTOR3 velocity(v * std::cos(heading), 0.0f, v * std::sin(heading));
    if (drift != nullptr) velocity += *drift;
    const float rise = 3.0f * DrawAmount() * scale;
    puff->positionTrack = {MotionBallistic3, EaseLinear, {velocity.x, velocity.y, velocity.z}, {0.0f, rise, 0.0f}};
    SetSizeTrack(*puff, EaseLinear, 2.4f * h, 2.4f * h);
    // The final angle is the starting spin plus or minus an eighth of a turn, so puffs may turn
    // either way.
    puff->rotationTrack = {MotionLerp1, EaseLinear, {spin + kHalfPi * DrawAmount() - kQuarterPi}, {}};
    SetEnvelope(*puff, 0.2f, 0.7f);
    // Cleared after the billboard was built with the full colour, so the puff stays invisible
    // until an update writes its alpha.
    puff->color &= 0x00FFFFFFu;
    puff->elapsed = startElapsed;
  }
  return true;
}

}  // namespace efEffect
