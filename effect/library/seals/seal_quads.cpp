/*
 * Builds the single quads that the lasting seals emit repeatedly. Each function creates one, gives
 * it a fade envelope and, for streaks and motes, a straight path to an end point fixed at birth.
 * Nothing here keeps state, and a refused quad is skipped.
 */
#include "effect/library/seals/seal_quads.h"

#include <cmath>
#include <memory>

#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/flat_quad.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"

namespace efEffect {

CPrimitive* SpawnSealGroundQuad(const D3DXVECTOR3& centre, float half, uint32_t colour, int layer, double lifetime,
                                const char* texture) {
  CPrimitive* quad = SpawnFlatQuad(centre, half, colour, 0.0f, layer, lifetime, texture);
  if (quad != nullptr) SetEnvelope(*quad, 0.1f, 0.7f);
  return quad;
}

void SpawnSealStreak(const D3DXVECTOR3& centre, float s, uint32_t colour, int layer) {
  const float h = (DrawAmount() * 0.2f + 0.2f) * s;
  // Gives 0.81 to 0.90, so streaks start just inside the seal's edge.
  const float f = (DrawAmount() * 0.100000024f + 0.9f) * 0.90000004f;
  const float a = DrawBelowOne() * kFullTurn;
  const D3DXVECTOR3 p = centre + D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a)) * (f * s);
  const float rise = (DrawAmount() * 0.9000001f + 1.8f) * s / 2.0f;
  // The end lies on the same bearing, 1.125 times as far out: f = 0.88 starts at 0.88 s and ends
  // at 0.99 s. The rise is 0.9 to 1.35 s.
  const D3DXVECTOR3 end = centre + D3DXVECTOR3(std::cos(a) * 1.125f * f * s, rise, std::sin(a) * 1.125f * f * s);
  // Normalised because it serves as a direction; the long side of the streak then lies along its
  // travel.
  D3DXVECTOR3 axis = end - p;
  D3DXVec3Normalize(&axis, &axis);
  CPrimitive* streak = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(p, 0.1f * h, 2.0f * h, colour, 0.0f), layer, true, axis, 1.2),
      "ball_03");
  if (streak == nullptr) return;
  streak->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  SetEnvelope(*streak, 0.2f, 0.8f);
  // Lets the streak turn about its axis toward the viewer, so the thin quad is not seen edge-on.
  streak->faceCameraAroundAxis = true;
}

void SpawnSealMote(const D3DXVECTOR3& p, float g, float s, uint32_t colour, int layer, const char* texture) {
  const float rise = (DrawAmount() * 0.5f + 2.0f) * s;
  CBillboard* mote =
      RegisterWithTexture(std::make_unique<CBillboard>(WholeTextureDesc(p, g, 2.0f * g, colour, 0.0f), layer, 1.4), texture);
  if (mote == nullptr) return;
  mote->positionTrack = {MotionLerp3, EaseLinear, {p.x, p.y + rise, p.z}, {}};
  SetEnvelope(*mote, 0.1f, 0.7f);
}

}  // namespace efEffect
