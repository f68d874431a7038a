/*
 * Runs a charge followed by a strike along one direction. The constructor queues shrinking cones
 * 0.15 s apart and sets `delay` to the time they take to start; Update waits for it, calls Strike
 * once, then emits sparks and widening tubes on separate clocks. The effect ends when both
 * counters reach their limits. The arms differ in direction and cone count, and so in the length
 * of the charge.
 */
#include "effect/library/character_skills/god_power.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/thrusts/thrust3_strikes.h"
#include "effect/library/thrusts/thrust_hits.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kGodLayer = 5;
constexpr int32_t kGodSparks = 24;
constexpr int32_t kGodTubes = 3;
// Indexed by spark count modulo 12, so the 24 sparks run through the colours twice.
constexpr uint32_t kGodSparkColours[12] = {0x64FFFFFF, 0x6464FA14, 0x6432C832, 0x646464C8, 0x643232C8, 0x64643296,
                                           0x64969632, 0x64C86432, 0x64C85032, 0x64C83232, 0x64C86496, 0x64FFFFFF};

struct god_tube_t {
  D3DXVECTOR3 from, from_scale, to, to_scale;
  double lifetime;
  EaseFunc ease;
};

// A white "effect06" tube along `axis`, transparent at its top; skipped when its mesh cannot be
// built.
CEffectModel* SpawnGodTube(const god_tube_t& tube, const D3DXVECTOR3& axis) {
  SEffectModelDesc desc;
  desc.position = tube.from;
  desc.scale = tube.from_scale;
  desc.window[2] = 3.0f;
  auto model = std::make_unique<CEffectModel>(desc, kGodLayer, tube.lifetime);
  // The unique_ptr still owns the model here, so a failed mesh destroys it. Callers must accept
  // null.
  if (!model->model.CreateCylinder(32, 1.2f, 0.6f)) return nullptr;
  LoadEffectTexture(&model->texture, "effect06");
  model->positionTrack = {MotionLerp3, tube.ease, {tube.to.x, tube.to.y, tube.to.z}, {}};
  model->scaleTrack = {MotionLerp3, tube.ease, {tube.to_scale.x, tube.to_scale.y, tube.to_scale.z}, {}};
  model->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.7f}};
  // One end is fully transparent and the other has alpha 150 of 255, on top of the fade from the
  // alpha track.
  model->start.colourA = WithAlpha(model->start.colourA, 0);
  model->start.colourB = WithAlpha(model->start.colourB, 150);
  model->upAligned = true;
  model->axis = axis;
  return model.release();
}

}  // namespace

CGodPower::CGodPower(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& directionIn, int32_t coneCount, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      delay(0.15 * coneCount),
      position(positionIn),
      scale(scaleIn) {
  // Later offsets are multiples of scale × direction, so the vector has to be of unit length.
  D3DXVec3Normalize(&direction, &directionIn);
  const float s = scale;
  for (int32_t i = 0; i < coneCount; ++i) {
    // Six cones start at 0, 0.15 and so on to 0.75 s, and the strike comes at 0.9 s. The spacing
    // must match the 0.15 in `delay`. The sounds play even if a cone could not be built.
    const double wait = 0.15 * i;
    CEffectModel* cone =
        SpawnGodTube({position, D3DXVECTOR3(3.6f * s, -2.0f, 3.6f * s), position + 0.6f * s * direction,
                      D3DXVECTOR3(0.6f * s, -8.0f, 0.6f * s), 0.3, EaseSqrt},
                     direction);
    if (cone != nullptr) cone->elapsed = -wait;
    PlayEffectSound("ef109", 100, wait);
    PlayEffectSound("ef70z", 100, wait);
  }
}

void CGodPower::Strike() const {
  SpawnRadialSparkBurst(position, 0, scale);
  new CHitThrust2(position, direction, true, 0.5f * scale);
  for (const char* sound : {"ef044", "ef048", "ef082", "ef703", "ef931", "ef933"}) PlayEffectSound(sound, 100);
}

void CGodPower::SpawnSpark() const {
  const float s = scale;
  const SBillboardDesc desc = WholeTextureDesc(position, s, s, kGodSparkColours[spark_count % 12], 0.0f);
  CBillboard* spark = RegisterWithTexture(std::make_unique<CBillboard>(desc, kGodLayer, 0.4), "ball_02");
  if (spark == nullptr) return;
  // Each spark flies five scales ahead in 0.4 s.
  const D3DXVECTOR3 to = position + 5.0f * s * direction;
  spark->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  SetEnvelope(*spark, 0.1f, 0.7f);
  spark->depthTest = false;
}

void CGodPower::SpawnTube() const {
  const float s = scale;
  // The tube moves back to the position while it widens from 0.8 to 4.8 scales. It starts 0.8
  // scales ahead, except when the direction is exactly up, where it widens in place.
  const D3DXVECTOR3 from = direction.y == 1.0f ? position : position + 0.8f * s * direction;
  SpawnGodTube(
      {from, D3DXVECTOR3(0.8f * s, -8.0f, 0.8f * s), position, D3DXVECTOR3(4.8f * s, -2.0f, 4.8f * s), 0.4, EaseSquare},
      direction);
}

bool CGodPower::Update(double dt) {
  if (elapsed < delay) return true;
  // True only in the update that crosses `delay`. With a delay of 0.9 and steps of 0.02, elapsed
  // 0.91 strikes because 0.89 lies before it, and 0.93 does not.
  if (elapsed - dt < delay) Strike();
  if (spark_count < kGodSparks) {
    const uint64_t ticks = TickCount(elapsed, dt, 0.02);
    // The second condition caps the burst when a long step crosses many periods. The counter rises
    // even if a spark fails to register, so the effect still comes to an end.
    for (uint64_t i = 0; i < ticks && spark_count < kGodSparks; ++i) {
      SpawnSpark();
      ++spark_count;
    }
  }
  if (tube_count < kGodTubes) {
    const uint64_t ticks = TickCount(elapsed, dt, 0.1);
    for (uint64_t i = 0; i < ticks && tube_count < kGodTubes; ++i) {
      SpawnTube();
      ++tube_count;
    }
  }
  return spark_count < kGodSparks || tube_count < kGodTubes;
}

namespace {

CEffect* RisingGodPowerArm(const SEffectRequest& request) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const float s = request.scale;
  const SBillboardDesc desc = WholeTextureDesc(request.position, 0.6f * s, 0.6f * s, 0xFF6464C8, 0.0f);
  // The glow lasts 1.0 s and so spans the 0.9 s charge of six cones. If it cannot be registered,
  // the power still plays.
  if (CPrimitive* glow =
          RegisterWithTexture(std::make_unique<CPrimitive>(desc, kGodLayer, false, up, 1.0), "ball_03")) {
    SetEnvelope(*glow, 0.8f, 0.9f);
  }
  new CGodPower(request.position, up, 6, s);
  return nullptr;
}

CEffect* FacingGodPowerArm(const SEffectRequest& request) {
  const float facing = request.direction.x;
  // Two cones make a charge of 0.3 s. The facing is an angle about the vertical axis, and 0 points
  // along +z.
  new CGodPower(request.position, D3DXVECTOR3(std::sin(facing), 0.0f, std::cos(facing)), 2, request.scale);
  return nullptr;
}

constexpr library_arm_t kGodPowerArms[] = {{67, RisingGodPowerArm}, {193, FacingGodPowerArm}, {577, FacingGodPowerArm}};

}  // namespace

bool RegisterGodPowerArms(CEffectArmTable& arms) { return RegisterArmList(arms, kGodPowerArms); }

}  // namespace efEffect
