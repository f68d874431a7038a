/*
 * Plants a row of ice needles one after another along a direction. LaunchIceNeedleRow derives
 * count, size and direction from the request; Update then turns elapsed time into due needles, and
 * Needle builds the next one with its glows, swirls and rings. needles_spawned links the two: it
 * gives the place and the start time, and it ends the spawning at needle_count.
 */
#include "effect/library/ice/ice_needle_row.h"

#include <cmath>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/ice/ice_model.h"
#include "effect/library/ice/ice_needles.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"

namespace efEffect {
namespace {

constexpr uint32_t kRowSwirl = 0x64FFFFFF;

}  // namespace

CIceNeedle2::CIceNeedle2(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& directionIn, float sizeIn,
                         uint32_t needleCount)
    : CEffect(kIceLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      direction(directionIn),
      size(sizeIn),
      needle_count(needleCount) {
  HoldEffectTexture(held, "ice_00");
  HoldEffectTexture(held, "cross_00");
  HoldEffectTexture(held, "wind_00");
}

CIceNeedle2::~CIceNeedle2() { DestroyEffectResources(held); }

bool CIceNeedle2::Update(double dt) {
  if (needles_spawned < needle_count) {
    const uint64_t due = TickCount(elapsed, dt, interval);
    // A long frame can owe several needles; j numbers them within this frame, while the second
    // condition keeps the row to needle_count.
    for (uint64_t j = 0; j < due && needles_spawned < needle_count; ++j) Needle(j);
  }
  if (elapsed >= needle_lifetime) {
    PlayEffectSound("ef095", 100);
    PlayEffectSound("ef376", 100);
  }
  // The last needle is scheduled at (needle_count - 1) x interval and needs its full life after
  // that. The cast comes before the subtraction so that a count of 0 gives -1 rather than wrapping
  // round.
  return elapsed < (static_cast<double>(needle_count) - 1.0) * interval + needle_lifetime;
}

void CIceNeedle2::Needle(uint64_t batchIndex) {
  const uint32_t k = needles_spawned;
  const float z = size;
  const D3DXVECTOR3 p = position + 1.5f * z * static_cast<float>(k) * direction + D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  // Age is counted from the needle's place in the schedule, so needles made in one late frame are
  // at different stages of growth and still end in order.
  const double age = elapsed - k * interval;
  const uint32_t shards = ShardCountOf(2.0f * z);
  for (int i = 0; i < 2; ++i) {
    CEffectModel* needle =
        MakeIceCrystal(IceCrystalDesc(p, D3DXVECTOR3(z, 0.0f, z), 2.0f), needle_lifetime, DrawCrystalSlices(), 2,
                       -240, [shards](CEffectModel& model) { return ShatterIceNeedle(model, shards); });
    if (needle == nullptr) continue;
    const float u = DrawBelowOne();
    SetIceWindowDrift(*needle, u, DrawBelowOne());
    needle->upAligned = true;
    needle->axis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    needle->scaleTrack = {MotionLerp3, EaseRiseQuarter, {z, 3.0f * z, z}, {}};
    needle->elapsed = age;
  }
  SpawnIceGlow(p, 1.4f * z, 0xA0643296, needle_lifetime);
  SpawnIceGlow(p, 1.4f * z, 0xA06464C8, needle_lifetime);
  for (int i = 0; i < 2; ++i) {
    const float w = 2.8f * z * (0.8f + 0.4f * DrawAmount());
    SpawnWindParticle(p, kRowSwirl, needle_lifetime, 0.4f * w, w, 2);
    SpawnWindParticle(p, kRowSwirl, needle_lifetime, 0.2f * w, 0.7f * w, 2);
    if (CPrimitive* ring = SpawnPrimitive("circle_04", p, 0.4, 1.2f * w, 0x3CFFFFFF, nullptr)) {
      // Needles made in one frame share their moment of creation, so their rings are set 0.08 s
      // apart: 0, 0.08, 0.16.
      ring->elapsed = -0.08 * static_cast<double>(batchIndex);
    }
  }
  PlayEffectSound("ef051", 100);
  ++needles_spawned;
}

CIceNeedle2* LaunchIceNeedleRow(const SEffectRequest& request) {
  const int32_t asked = NeedleCountOf(request.scale / 5.0f, 1);
  const uint32_t n = asked < 1 ? 1u : static_cast<uint32_t>(asked);
  // direction.x is read as the facing angle in radians, not as a vector component; 0 points along
  // +z.
  const float f = request.direction.x;
  // Size grows with the count: 4 needles have size 5 and so stand 1.5 x 5 = 7.5 apart.
  return new CIceNeedle2(request.position, D3DXVECTOR3(std::sin(f), 0.0f, std::cos(f)),
                         3.0f + 0.5f * static_cast<float>(n), n);
}

}  // namespace efEffect
