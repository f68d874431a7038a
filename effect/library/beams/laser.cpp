/*
 * Fires a long beam over the ground plane and throws off rings and collapsing tubes at its origin
 * while it lasts. The constructor creates the beam as a separate primitive with its own lifetime
 * and animation, so the controller's updates have just the pulses and its own end to handle. Two
 * request handlers start this laser and a second effect, CLastCurse, and are registered through
 * one table.
 */
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/beams/laser_curse.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kLaserLayer = 5;
constexpr double kLaserPulsePeriod = 0.05;
constexpr double kLaserPulseLife = 0.3;
constexpr float kLaserTwentiethTurn = 0.15707964f;  // pi / 20

}  // namespace

CLaser::CLaser(const D3DXVECTOR3& positionIn, float scaleIn, double lifetimeIn, float angle, float lengthIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      lifetime(lifetimeIn),
      position(positionIn),
      direction(std::sin(angle), 0.0f, std::cos(angle)),
      length(lengthIn),
      scale(scaleIn) {
  // The width starts at zero and is opened by the size track below; the length is full from the
  // start.
  SBillboardDesc desc = WholeTextureDesc(position, 0.0f, length, 0xFFFFFFFF, 0.0f);
  desc.pivotY = 1.0f;
  desc.uv[0] = 0.75f;
  // The repeat depends on length and scale, so the pattern isn't stretched over a long beam.
  desc.uv[3] = BeamTextureRepeat(length, scale);
  auto made = std::make_unique<CPrimitive>(desc, kLaserLayer, true, direction, lifetime);
  made->faceCameraAroundAxis = true;
  if (CPrimitive* beam = RegisterWithTexture(std::move(made), "beam_02")) {
    beam->sizeTrack = {MotionLerp2, EaseFlashHoldFall, {0.5f * scale, length}, {}};
    // Both v edges move at the same rate, so the texture slides along the beam without changing
    // its scale.
    beam->uvTrack = {MotionRate4, EaseLinear, {0.0f, -5.0f, 0.0f, -5.0f}, {}};
  }
}

// Adds a ring that opens from nothing to 0.88 times the laser's scale, and a tube around the
// beam's line. The ring is independent of the tube, and stays if the tube can't be built.
void CLaser::Pulse() {
  const float s = 0.8f * scale;
  auto madeRing = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, 0x78C86432, 0.0f), kLaserLayer,
                                               false, direction, kLaserPulseLife);
  madeRing->faceCameraAroundAxis = true;
  if (CPrimitive* ring = RegisterWithTexture(std::move(madeRing), "circle_02")) {
    ring->sizeTrack = {MotionLerp2, EaseRoot4, {1.1f * s, 1.1f * s}, {}};
    ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.7f}};
  }

  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.7f * s, 4.0f * s, 0.7f * s);
  desc.angle = kFullTurn * DrawBelowOne();
  desc.colourA = desc.colourB = 0x64C86432;
  desc.window[2] = 3.0f;
  auto tube = std::make_unique<CEffectModel>(desc, kLaserLayer, kLaserPulseLife);
  // The tube still belongs to the unique_ptr at this point, so a failed cylinder is deleted on
  // return.
  if (!tube->model.CreateCylinder(12, 1.5f, 1.0f)) return;
  LoadEffectTexture(&tube->texture, "effect09");
  tube->start.colourA &= 0x00FFFFFFu;
  // At laser scale 1 the tube goes from 0.56 wide and 3.2 long to 0.8 wide and flat.
  tube->scaleTrack = {MotionLerp3, EaseLinear, {s, 0.0f, s}, {}};
  tube->angleTrack = {MotionLerp1, EaseLinear, {desc.angle + kLaserTwentiethTurn}, {}};
  tube->alphaTrack = {MotionEnvelope1, EaseSquare, {0.2f}, {0.6f}};
  tube->axis = direction;
  // Together with the axis this lays the tube along the beam; otherwise it would not follow the
  // laser's direction.
  tube->upAligned = true;
  tube.release();
}

bool CLaser::Update(double dt) {
  const double limit = 0.9 * lifetime;
  // elapsed already includes dt, so this is the time at which the current step began.
  const double from = elapsed - dt;
  if (from < limit) {
    const uint64_t pulses = TickCount(elapsed, dt, kLaserPulsePeriod);
    for (uint64_t i = 0; i < pulses; ++i) {
      // Drops late pulses within a long step. With a lifetime of 2 s the limit is 1.8 s; three
      // pulses counted from 1.72 fall at 1.72, 1.77 and 1.82, and the third is left out.
      if (from + kLaserPulsePeriod * static_cast<double>(i) > limit) break;
      Pulse();
    }
  }
  return elapsed < lifetime;
}

namespace {

CEffect* LaserArm(const SEffectRequest& request) {
  for (const char* sound : {"ef925b", "ef077c", "ef048", "ef082", "ef810"}) PlayArmSound(request.id, sound);
  const float s = request.scale;
  SpawnShineFlash(request.position, 0xC86432, 3.0f * s, 0x00C83232, 2.0, 0.0);
  // direction.x is read as an angle in radians here, not as a vector component. The constructor
  // lists the effect, so the pointer isn't kept.
  new CLaser(request.position, s, 2.0, request.direction.x, 200.0f);
  return nullptr;
}

CEffect* LastCurseArm(const SEffectRequest& request) {
  // This effect takes a tenth of the request's scale, unlike the laser, which uses it unchanged.
  new CLastCurse(request.position, request.scale / 10.0f);
  PlayArmSound(request.id, "ef075");
  PlayArmSound(request.id, "ef104");
  return nullptr;
}

constexpr library_arm_t kLaserCurseArms[] = {
    {220, LaserArm},
    {221, LastCurseArm},
};

}  // namespace

bool RegisterLaserCurseArms(CEffectArmTable& arms) { return RegisterArmList(arms, kLaserCurseArms); }

}  // namespace efEffect
