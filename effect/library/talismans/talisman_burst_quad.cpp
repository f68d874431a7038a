/*
 * Builds one quad as either a flat world primitive or a screen-facing billboard, then gives both
 * kinds the same growth, fade and delay through their common base type.
 */
#include "effect/library/talismans/talisman_burst_quad.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"

namespace efEffect {

CBillboard* SpawnBurstQuad(const burst_quad_t& quad, const D3DXVECTOR3& at, double delay) {
  const SBillboardDesc desc = WholeTextureDesc(at, quad.start_half, quad.start_half, quad.colour, 0.0f);
  CBillboard* made = nullptr;
  if (quad.lying_flat) {
    made = RegisterWithTexture(
        std::make_unique<CPrimitive>(desc, quad.layer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), quad.lifetime),
        quad.texture);
  } else {
    made = RegisterWithTexture(std::make_unique<CBillboard>(desc, quad.layer, quad.lifetime), quad.texture);
  }
  // A refused quad stops here, before the tracks are set, and the caller gets null; a delay of 0
  // still goes through DelayParticle.
  if (made == nullptr) return nullptr;
  SetSizeTrack(*made, EaseLinear, quad.end_half, quad.end_half);
  SetEnvelope(*made, quad.fade_in_end, quad.fade_out_start);
  made->depthTest = quad.depth_test;
  DelayParticle(*made, delay);
  return made;
}

}  // namespace efEffect
