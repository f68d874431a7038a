/*
 * Builds the storm for one request by starting a smoke column, a rising series of leaf bursts and
 * a ring of single leaves, all in the same call. The timing comes from delays given to each piece,
 * so nothing here has to be updated afterwards. The arm only forwards the request's position; size
 * and leaf count are fixed.
 */
#include "effect/library/petals/maple_storm.h"

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/fire/fire_pillar.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/petals/petal_blades.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr float kStormSize = 6.0f;
constexpr float kMaplePi = 3.14159274f;

// Places leaf j at a random angle on a ring 16.2 to 19.8 from the centre, within 1.2 above or
// below it, and gives it a path and a swinging size. Even j gives a translucent white leaf, odd j
// an opaque red one.
void SpawnFallingLeaf(const D3DXVECTOR3& position, int j) {
  const double lifetime = RandomReal53(0.9, 1.1) * 0.7;
  const float theta = DrawBelowOne() * kFullTurn;
  const float r = velkor::draw_uniform_real({0.9f, 1.1f});
  const D3DXVECTOR3 offset(18.0f * r * std::cos(theta), 6.0f * velkor::draw_uniform_real({-0.2f, 0.2f}),
                           18.0f * r * std::sin(theta));
  const float z = 6.0f * velkor::draw_uniform_real({0.075f, 0.125f});
  const float rotation = DrawBelowOne() * kFullTurn;
  const float a = 16.0f * DrawAmount() - 8.0f;
  const float b = 0.6f * DrawAmount() - 0.3f;
  const uint32_t colour = j % 2 == 0 ? 0xC8FFFFFFu : 0xFFC83232u;
  CPrimitive* leaf = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(position + offset, z, z, colour, rotation), 3, false,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime),
      "maple");
  // Without a registered primitive there are no tracks to set, so this leaf is dropped and the
  // others go on.
  if (leaf == nullptr) return;
  const D3DXVECTOR3 top = position + D3DXVECTOR3(0.0f, 12.0f, 0.0f);
  // The offset is negated and lowered by 12: an offset of (18, 1, 0) gives position + (-18, -13,
  // 0), across the axis from the start and well below it.
  const D3DXVECTOR3 mirrored = position - D3DXVECTOR3(offset.x, offset.y + 12.0f, offset.z);
  leaf->positionTrack = {MotionBulge3, EaseSqrt, {top.x, top.y, top.z}, {mirrored.x, mirrored.y, mirrored.z}};
  leaf->sizeTrack = {MotionPetalSwing2B, EaseLinear, {0.0f, z}, {b * kMaplePi, a * kMaplePi}};
  SetEnvelope(*leaf, 0.03f, 0.9f);
  // Staggers the leaves: leaf 0 starts at once, leaf 99 after 0.495 s.
  DelayParticle(*leaf, 0.005 * j);
}

CEffect* MapleStormArm(const SEffectRequest& request) {
  PlayMapleStorm(request.position);
  return nullptr;
}

constexpr library_arm_t kMapleStormArms[] = {{595, MapleStormArm}};

}  // namespace

// The bursts sit at heights 0 to 4.8 with delays of 0.6 to 1.2 s, so the ring of leaves, whose
// delays end at 0.495 s, is already falling when the first burst opens.
void PlayMapleStorm(const D3DXVECTOR3& position) {
  PlayFirePillar(position, kStormSize);
  for (int i = 0; i < 5; ++i) {
    SpawnMapleBurst(position + D3DXVECTOR3(0.0f, 1.2f * static_cast<float>(i), 0.0f), kStormSize, 0.6 + 0.15 * i);
  }
  for (int j = 0; j < 100; ++j) SpawnFallingLeaf(position, j);
}

bool RegisterMapleStormArms(CEffectArmTable& arms) { return RegisterArmList(arms, kMapleStormArms); }

}  // namespace efEffect
