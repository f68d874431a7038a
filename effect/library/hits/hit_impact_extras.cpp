/*
 * Spawns lightning, fire, ice and spark particles around a point, with sizes, directions and start
 * times drawn at random except in the swirl, whose pattern is fixed. Delays are given to the
 * particles up front, as a negative elapsed time or through DelayParticle, so each function
 * returns at once and keeps nothing. The swirl alone depends on the camera, reading the current
 * view when it is spawned; a later camera move does not alter the positions worked out for its
 * puffs.
 */
#include "effect/library/hits/hit_impact_extras.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_random.h"
#include "effect/lightning/lightning_run.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/fire/fire.h"
#include "effect/library/common/screen_plane.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kHitExtraLayer = 5;

// Drawn in two statements because C++ leaves the order of argument evaluation open; inside the
// call, yaw and pitch could swap their random numbers between compilers.
D3DXVECTOR3 CrackleDirection() {
  const float yaw = kFullTurn * DrawBelowOne();
  const float pitch = kFullTurn * DrawBelowOne();
  return DirectionFromAngles(yaw, pitch);
}

// A turn about an axis of no length (a view not yet taken) is left out.
void AppendSwirlTurn(D3DXQUATERNION& turn, const D3DXVECTOR3& axis, float angle) {
  if (D3DXVec3LengthSq(&axis) == 0.0f) return;
  D3DXQUATERNION step;
  D3DXQuaternionRotationAxis(&step, &axis, angle);
  // D3DX applies the left quaternion first, so the new step follows the turns gathered so far and
  // the order of the calls matters: yaw, pitch, then roll.
  D3DXQuaternionMultiply(&turn, &turn, &step);
}

D3DXMATRIX SwirlCameraTurn() {
  const SBillboardView& view = GetBillboardView();
  D3DXQUATERNION turn;
  D3DXQuaternionIdentity(&turn);
  AppendSwirlTurn(turn, D3DXVECTOR3(0.0f, 1.0f, 0.0f), view.yaw);
  AppendSwirlTurn(turn, view.right, view.pitch);
  AppendSwirlTurn(turn, view.direction, view.roll);
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &turn);
  return m;
}

}  // namespace

void SpawnHitCrackle(const D3DXVECTOR3& position, float size, double delay, double lead) {
  // A delay of 0.1 with a lead of 0.1 gives no wait; a lead longer than the delay is clamped to 0
  // too.
  const double wait = std::max(0.0, delay - lead);
  for (int i = 0; i < 30; ++i) {
    const float width = (0.04f + 0.04f * DrawBelowOne()) * size;
    const float amplitude = (0.1f + 0.1f * DrawBelowOne()) * size;
    const double lifetime = 0.15 + 0.1 * DrawBelowOne();
    const D3DXVECTOR3 outer = position + 2.0f * size * CrackleDirection();
    const D3DXVECTOR3 d2 = CrackleDirection();
    // Runs from size / 3 down to size / 4. It pushes the middle point off the straight line to the
    // outer end, so that each run bends.
    const float m = size / 3.0f + DrawBelowOne() * (size / 4.0f - size / 3.0f);
    const D3DXVECTOR3 middle = (outer + position) / 2.0f + m * d2;
    auto* run = new CLightningRun("thunder_04", position, middle, outer, width, amplitude, 15, lifetime, 0.5f);
    run->depthTest = false;
    run->elapsed = -(0.3 * DrawBelowOne() + wait);
  }
}

void SpawnFireSwirl(const D3DXVECTOR3& position, uint32_t colour, float size, float angle, float length,
                    double delay) {
  const D3DXMATRIX facing = SwirlCameraTurn();
  const D3DXMATRIX screen = ScreenPlaneTurn();
  const D3DXVECTOR3 hit(std::sin(angle), std::cos(angle), 0.0f);
  D3DXVECTOR3 onScreen;
  D3DXVec3TransformNormal(&onScreen, &hit, &screen);
  // A hit pointing downwards in the world winds one way, a level or upward one the other.
  const float spin = onScreen.y < 0.0f ? 1.0f : -1.0f;
  for (int i = 0; i < 40; ++i) {
    const float t = static_cast<float>(i) / 40.0f;
    for (int j = 0; j < 4; ++j) {
      // For i = 20, j = 1 and spin 1, q is pi / 2 + pi / 2 = pi, so the puff lies at (0, -1) times
      // half the length before the camera turn. The last step has t = 0.975, just short of the
      // full length and half turn.
      const float q = spin * t * D3DX_PI + static_cast<float>(j) * D3DX_PI / 2.0f;
      const D3DXVECTOR3 arm(std::sin(q), std::cos(q), 0.0f);
      D3DXVECTOR3 w;
      D3DXVec3TransformNormal(&w, &arm, &facing);
      SpawnFireSmoke(position + t * length * w, colour, 0.3, 0.3f * size, false, -(0.5 * t + delay), 0.0f,
                     kHitExtraLayer);
    }
  }
}

void SpawnIceShards(const D3DXVECTOR3& position, float size, double delay) {
  for (int i = 0; i < 12; ++i) {
    const double lifetime = 0.4 + 0.1 * DrawAmount();
    const float half = (0.15f + 0.15f * DrawAmount()) * size;
    const float rotation = kFullTurn * DrawAmount();
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(position, half, half, 0xC86464C8, rotation),
                                             kHitExtraLayer, lifetime);
    CBillboard* shard = RegisterWithTexture(std::move(made), "ice_01");
    // A shard that was not registered is dropped and the loop goes on with the next.
    if (shard == nullptr) continue;
    // Between 1.4 and 2.1 times the size.
    const float reach = (1.4f + 0.7f * DrawAmount()) * size;
    const float b = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 end = position + reach * D3DXVECTOR3(std::sin(b), std::cos(b), 0.0f);
    shard->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
    SetEnvelope(*shard, 0.1f, 0.7f);
    shard->depthTest = false;
    // Spreads the starts over 0.2 s after `delay`, so the shards do not all leave together.
    DelayParticle(*shard, 0.2 * DrawAmount() + delay);
  }
}

CBillboard* SpawnBallSpark(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float distance,
                           float halfSize, bool depthTest) {
  // Gives 128 to 254, so a spark is at least about half opaque at its strongest.
  const uint32_t alpha = 128u + velkor::random_u32() % 127u;
  auto made = std::make_unique<CBillboard>(
      WholeTextureDesc(position, halfSize, halfSize, (alpha << 24) | (colour & 0x00FFFFFFu), 0.0f), kHitExtraLayer,
      lifetime);
  // The unique_ptr keeps ownership until Add succeeds: on failure the spark is deleted here, and
  // only a registered one is released.
  if (CVertexMgr::Add(made.get()) == nullptr) return nullptr;
  CBillboard* spark = made.release();
  LoadEffectTexture(&spark->texture, (velkor::random_u32() & 1u) == 0 ? "ball_03" : "ball_05");
  const float reach = (0.8f + 0.4f * DrawAmount()) * distance;
  const float yaw = kFullTurn * DrawAmount();
  const float pitch = kFullTurn * DrawAmount();
  const D3DXVECTOR3 end = position + reach * DirectionFromAngles(yaw, pitch);
  spark->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
  SetEnvelope(*spark, 0.4f, 0.65f);
  spark->depthTest = depthTest;
  spark->color = colour & 0x00FFFFFFu;
  return spark;
}

}  // namespace efEffect
