/*
 * Builds a slash effect from stretched streaks and closing flashes. SpawnCrossSlash lays three
 * points on a line facing the view, puts streak pairs on each at two opposite rotations, and adds
 * sparks and flashes timed to follow them.
 */
#include "effect/library/elements/cross_slash.h"

#include <cmath>

#include "effect/library/spawners/burst_particle.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/screen_facing_turn.h"
#include "model/geometry_helpers.h"

namespace efEffect {
namespace {

// Equals the lifetime that SpawnCrossSlash gives its streaks, so the flashes begin as the first
// streaks end; change both together.
constexpr double kAfterSlash = 0.2;

}  // namespace

void SpawnSlashStreaks(const D3DXVECTOR3& position, float scale, float rotation, float stretch, double lifetime) {
  const float streakScale = 1.5f * scale;
  // For scale 1 and stretch 1.2, w is 0.36: a streak goes from 0.12 by 1.5 to 0.36 by 0.15.
  const float w = 0.2f * streakScale * stretch;
  for (int i = 0; i < 2; ++i) {
    SBillboardDesc desc = WholeTextureDesc(position, w / 3.0f, streakScale, 0xC8C85032, rotation);
    // A pivot this far outside the quad pushes the streak away from the point, the second one 0.1
    // further.
    desc.pivotY = -2.0f - 0.1f * static_cast<float>(i);
    CBillboard* streak = SpawnFlashQuad(desc, lifetime, "hit2");
    if (streak == nullptr) continue;
    SetSizeTrack(*streak, EaseLinear, w, 0.1f * streakScale);
    SetEnvelope(*streak, 0.1f, 0.9f);
    DelayParticle(*streak, 0.02 * i);
  }
}

void SpawnCrossSlash(const D3DXVECTOR3& position, float scale, float rotation) {
  const D3DXVECTOR3 forward(0.0f, 0.0f, 1.0f);
  const D3DXVECTOR3 view = FlatViewDirection();
  D3DXMATRIX turn;
  // Turns +Z onto the view direction, so an offset built in the XY plane lies across the view.
  RotationFromTo(&turn, &forward, &view);
  const float across = rotation - 0.4f * D3DX_PI;
  const D3DXVECTOR3 local(std::sin(across), std::cos(across), 0.0f);
  D3DXVECTOR3 d;
  D3DXVec3TransformCoord(&d, &local, &turn);
  // The turn keeps the length at 1, so the outer points sit 0.6 * scale from the middle.
  const D3DXVECTOR3 o = d * (0.6f * scale);

  // Two rotations, three points and two streaks each make twelve streaks.
  for (const float turnOfSlash : {rotation, rotation + D3DX_PI}) {
    for (const D3DXVECTOR3& at : {position - o, position, position + o}) {
      SpawnSlashStreaks(at, scale, turnOfSlash, 1.2f, 0.2);
    }
  }

  SpawnGlowSparkBurst(position, 0x8CC86432, 0.15f, 1.1f * scale, 8, 0.6, kAfterSlash);
  SpawnCircleFlash(position, 0xDCC85032, scale, 1, 1.1f, kAfterSlash);
  for (const D3DXVECTOR3& at : {position - o, position + o}) {
    SpawnShineFlash(at, 0xC86432, 1.65f * scale, 0x00C83232, 0.2, kAfterSlash);
    SpawnShineFlash(at, 0xC86432, 2.2f * scale, 0x00C83232, 0.2, kAfterSlash);
  }
}

}  // namespace efEffect
