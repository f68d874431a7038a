/*
 * Launches smoke, a leaping card and floating notes as particles that run on their own tracks once
 * registered. The shikigami is timed by constants rather than by a controller: the card moves at
 * once, while the combos, balls and sounds are created in the same call and held back by
 * kBurstDelay.
 */
#include "effect/library/bursts/shikigami_notes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/ball_particles.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/spawners/smoke_puffs.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr uint32_t kLightSmoke = 0xA0F0F0F0;
constexpr int kCardLayer = 2;
constexpr int kNoteLayer = 2;
constexpr double kBurstDelay = 0.7;
constexpr float kTenthTurn = 0.31415927f;

void SpawnShikigamiCard(const D3DXVECTOR3& position, float s) {
  // Normalizing leaves only the sign of `s`: the card stands along +y for a positive scale and
  // along −y for a negative one.
  D3DXVECTOR3 up(0.0f, s, 0.0f);
  D3DXVec3Normalize(&up, &up);
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f), kCardLayer,
                                           false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 1.0);
  CPrimitive* card = RegisterWithTexture(std::move(made), "shikigami");
  if (card == nullptr) return;
  // The target is only `s` above the point, but the ease overshoots to 3, so the card peaks at 3 ×
  // s and drops back to s.
  card->positionTrack = {MotionLerp3, EaseShikigamiRise, {position.x, position.y + s, position.z}, {}};
  card->sizeTrack = {MotionSquash2, EaseLinear, {0.5f * s, 0.5f * s}, {}};
  SetEnvelope(*card, 0.0f, 0.9f);
  card->axis = up;
  card->alignToAxis = true;
  card->faceCameraAroundAxis = true;
}

}  // namespace

void SpawnSmokePuff(const D3DXVECTOR3& position, float scale) {
  SpawnSmokeCluster(position, kLightSmoke, scale, nullptr, 0.0);
}

void SpawnWhiteSmokeEmitter(const D3DXVECTOR3& position, float scale) {
  SpawnSmokeEmitter(position, kLightSmoke, scale, nullptr, 0.4);
}

float EaseShikigamiRise(double t) {
  // Squeezes the motion into the first 0.6 of the run. At t = 0.15, v is 0.25 and the result about
  // 2.12; at t = 0.45, v is 0.75, w is 0.5 and the result 2.5. Both branches give 3 at v = 0.5, so
  // there is no jump.
  const double v = std::min(t * 5.0 / 3.0, 1.0);
  if (v < 0.5) return static_cast<float>(3.0 * std::sqrt(2.0 * v));
  const double w = 2.0 * (v - 0.5);
  return static_cast<float>(3.0 - 2.0 * w * w);
}

void SpawnShikigami(const D3DXVECTOR3& position, float scale) {
  SpawnShikigamiCard(position, scale);
  auto* blue = new CCombo(position, 0x643232C8, 0x783232C8, false, 5, scale);
  // A negative elapsed time is the wait. The card lives 1.0 s and rests from 0.6 s, so the burst
  // comes just after it settles.
  blue->elapsed = -kBurstDelay;
  auto* white = new CCombo(position, 0x32FFFFFF, 0x3CFFFFFF, true, 2, scale);
  white->elapsed = -kBurstDelay;
  SpawnBallParticles(position, 0xC83232C8, scale, 5, kBurstDelay);
  PlayEffectSound("ef082", 100, kBurstDelay);
  PlayEffectSound("ef109", 100, kBurstDelay);
}

void SpawnMusicNote(const D3DXVECTOR3& position, int noteIndex, float size) {
  const D3DXVECTOR3 target = position + D3DXVECTOR3(0.0f, (2.0f * DrawAmount() - 1.0f) * size, 0.0f);
  const float half = (0.8f + 0.2f * DrawAmount()) * size;
  const float peak = (1.1f + 0.4f * DrawAmount()) * half;
  // Between −0.314 and 0.314 radians, 18 degrees either way.
  const float tilt = DrawAmount() * 2.0f * kTenthTurn - kTenthTurn;
  SBillboardDesc desc = WholeTextureDesc(position, half, half, 0xFFFFFFFF, tilt);
  // Note 6 lies in column 2, row 1, which gives the window {0.5, 0.25, 0.75, 0.5}.
  const float column = 0.25f * static_cast<float>(noteIndex & 3);
  const float row = 0.25f * static_cast<float>(noteIndex >> 2);
  desc.uv[0] = column;
  desc.uv[1] = row;
  desc.uv[2] = column + 0.25f;
  desc.uv[3] = row + 0.25f;
  CBillboard* note = RegisterWithTexture(std::make_unique<CBillboard>(desc, kNoteLayer, 0.8), "musical01");
  if (note == nullptr) return;
  note->positionTrack = {MotionLerp3, EaseSineArc2, {target.x, target.y, target.z}, {}};
  SetSizeTrack(*note, EaseSineArc4, peak, peak);
  SetEnvelope(*note, 0.1f, 0.9f);
}

void SpawnMusicNoteNear(const D3DXVECTOR3& position, float size, int32_t noteIndex) {
  const float theta = kFullTurn * DrawAmount();
  // The square root spreads notes evenly over the area. A draw of 0.25 gives half the full radius,
  // and that inner part holds a quarter of the area.
  const float rho = 2.0f * size * std::sqrt(DrawAmount());
  const float lift = (1.0f + DrawAmount()) * size;
  const D3DXVECTOR3 at(position.x + std::cos(theta) * rho, position.y + lift,
                       position.z + (-std::fabs(std::sin(theta)) - 0.1f) * rho);
  // Gives 0 to 11, the first three rows of the sheet.
  if (noteIndex < 0) noteIndex = velkor::draw_uniform_int({0, 2147483647}) % 12;
  SpawnMusicNote(at, noteIndex, size);
}

}  // namespace efEffect
