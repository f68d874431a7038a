/*
 * Hands one smoke billboard to registration first, then sets its rise, growth and fade on the
 * registered object, so a null result leaves nothing to fill in.
 */
#include "effect/library/spawners/rising_smoke.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"

namespace efEffect {

CBillboard* SpawnRisingSmoke(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float size, float rise,
                             float stretch) {
  // With `size` 10 the half width starts between 4 and 6 and ends between 9.6 and 14.4; `stretch`
  // changes the final height alone.
  const float w = (0.2f * DrawAmount() + 0.4f) * size;
  const SBillboardDesc desc = WholeTextureDesc(position, w, w, colour, 0.0f);
  CBillboard* smoke = RegisterWithTexture(std::make_unique<CBillboard>(desc, 5, lifetime), "smoke_00");
  if (smoke == nullptr) return nullptr;
  const D3DXVECTOR3 top = position + D3DXVECTOR3(0.0f, rise, 0.0f);
  smoke->positionTrack = {MotionLerp3, EaseLinear, {top.x, top.y, top.z}, {}};
  SetSizeTrack(*smoke, EaseLinear, 2.4f * w, 2.4f * w * stretch);
  SetEnvelope(*smoke, 0.2f, 0.6f);
  return smoke;
}

}  // namespace efEffect
