/*
 * Plays a sword slash as a timed controller that is not drawn itself. A request arm builds a
 * CSwordSkill, which registers through its base constructor, and its Update then spawns slashes,
 * streaks and, for one arm, lightning as time passes. The three spawn methods place everything on
 * the line given by position, yaw and scale, centred one scale ahead. They are const and leave the
 * slash count to Update, whose false result ends the effect.
 */
#include "effect/library/character_skills/sword_skill.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kSwordLayer = 5;
constexpr uint32_t kSwordSlashes = 3;
constexpr double kSwordSlashPeriod = 0.1;
constexpr double kSwordStreakPeriod = 0.02;
constexpr double kSwordMarkLife = 0.4;
constexpr uint32_t kSwordColour = 0x786464C8;

// A world quad lying flat on the ground under the slash.
CPrimitive* SpawnGroundMark(const char* texture, const D3DXVECTOR3& at, float halfWidth, float halfHeight,
                            float rotation) {
  const SBillboardDesc desc = WholeTextureDesc(at, halfWidth, halfHeight, kSwordColour, rotation);
  return RegisterWithTexture(
      std::make_unique<CPrimitive>(desc, kSwordLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), kSwordMarkLife), texture);
}

}  // namespace

CSwordSkill::CSwordSkill(const D3DXVECTOR3& positionIn, float scaleIn, float slashSize, float yawIn,
                         bool withLightning)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      slash_size(slashSize),
      yaw(yawIn),
      with_lightning(withLightning) {
  for (const char* sound : {"ef908", "ef933", "ef060"}) PlayEffectSound(sound, 100);
}

D3DXVECTOR3 CSwordSkill::Forward() const { return D3DXVECTOR3(std::sin(yaw), 0.0f, std::cos(yaw)); }

void CSwordSkill::Slash() const {
  const D3DXVECTOR3 centre = position + scale * Forward();
  // Two units shorter than the scale: a scale of 5 gives 3, and a scale of 2 gives 0.
  const float length = scale - 2.0f;
  SEffectModelDesc desc;
  desc.position = centre;
  desc.scale = D3DXVECTOR3(1.0f, 0.1f * scale, length);
  desc.angle = yaw;
  desc.colourA = desc.colourB = kSwordColour;
  desc.window[2] = 3.0f;
  // The pointer owns the sheet until the cylinder exists, so a failed CreateCylinder destroys the
  // sheet, while the ground marks below are still made.
  auto sheet = std::make_unique<CEffectModel>(desc, kSwordLayer, kSwordMarkLife);
  if (sheet->model.CreateCylinder(12, 1.5f, 1.0f)) {
    LoadEffectTexture(&sheet->texture, "effect09");
    // Clears the alpha byte, 0x786464C8 becoming 0x006464C8, so the sheet starts unseen and the
    // alpha track brings it in.
    sheet->start.colourA &= 0x00FFFFFFu;
    sheet->scaleTrack = {MotionLerp3, EaseSineArc, {0.1f, slash_size, length}, {}};
    sheet->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.8f}};
    sheet->windowTrack = {MotionRate4, EaseLinear, {0.5f, 0.0f, 0.5f, 0.0f}, {}};
    sheet->cull = false;
    sheet.release();
  }
  if (CPrimitive* glow = SpawnGroundMark("ball_02", centre, 1.5f, 1.5f * length, yaw)) SetEnvelope(*glow, 0.2f, 0.8f);
  if (CPrimitive* ring = SpawnGroundMark("circle_11", centre, 0.0f, length, yaw)) {
    SetSizeTrack(*ring, EaseSqrt, 1.4f, 1.2f * length);
    SetEnvelope(*ring, 0.0f, 0.8f);
  }
}

void CSwordSkill::Streak() const {
  const D3DXVECTOR3 forward = Forward();
  const D3DXVECTOR3 centre = position + scale * forward;
  const float k = 0.7f + 0.2f * DrawBelowOne();
  const float m = 2.0f * DrawBelowOne() - 1.0f;
  const float r = k * scale;
  const double life = 0.2 + 0.1 * DrawBelowOne();
  // Sizes are written for a slash_size of 2.5 and grow in proportion; a slash_size of 5 doubles
  // them.
  const float halfWidth = (0.02f + 0.04f * DrawBelowOne()) * slash_size / 2.5f;
  const float halfHeight = (0.4f + 0.4f * DrawBelowOne()) * slash_size / 2.5f;
  const float rise = (0.6f + 0.3f * DrawBelowOne()) * slash_size;
  const D3DXVECTOR3 start = centre + r * m * forward;
  // The end lies 1.2 times as far out, so streaks lean away from the centre as they rise: with r =
  // 4 and m = 0.5 one goes from 2 to 2.4 ahead.
  const D3DXVECTOR3 end = centre + 1.2f * r * m * forward + D3DXVECTOR3(0.0f, rise, 0.0f);
  D3DXVECTOR3 flight = end - start;
  D3DXVec3Normalize(&flight, &flight);
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(start, halfWidth, halfHeight, 0x646464C8, 0.0f),
                                           kSwordLayer, true, flight, life);
  // The quad turns about its flight direction to face the camera, so it keeps pointing along its
  // path.
  made->faceCameraAroundAxis = true;
  if (CPrimitive* streak = RegisterWithTexture(std::move(made), "effect06")) {
    streak->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
    SetEnvelope(*streak, 0.2f, 0.8f);
  }
}

void CSwordSkill::Lightning() const {
  const D3DXVECTOR3 forward = Forward();
  const D3DXVECTOR3 from = position + 0.3f * scale * forward;
  const D3DXVECTOR3 to = position + 1.7f * scale * forward;
  // This is the slash centre, since 0.3 and 1.7 average to 1; raising it by three heights fans the
  // bolts out between the same ends.
  const D3DXVECTOR3 middle = (from + to) / 2.0f;
  for (const float height : {0.3f, 0.6f, 0.9f}) {
    auto* bolt = new CLightningVolt(from, middle + D3DXVECTOR3(0.0f, height * slash_size, 0.0f), to, 0.1f * scale,
                                    0.4f * scale, 0, 0.5);
    bolt->taper = true;
  }
  PlayEffectSound("ef153", 100);
  PlayEffectSound("ef931", 100);
}

bool CSwordSkill::Update(double dt) {
  // elapsed already includes dt here, so this is the time at the previous update.
  const double before = elapsed - dt;
  if (slash_count < kSwordSlashes) {
    const uint64_t slashes = TickCount(elapsed, dt, kSwordSlashPeriod);
    // A long step can hold several ticks, so the cap is checked again inside the loop.
    for (uint64_t i = 0; i < slashes && slash_count < kSwordSlashes; ++i) {
      Slash();
      ++slash_count;
    }
  }
  if (elapsed >= 0.1) {
    const uint64_t streaks = TickCount(elapsed, dt, kSwordStreakPeriod);
    for (uint64_t i = 0; i < streaks; ++i) Streak();
  }
  // True on the step that crosses 0.1 s: elapsed 0.11 with dt 0.02 gives 0.09 before.
  if (with_lightning && elapsed >= 0.1 && before < 0.1) Lightning();
  return elapsed < 0.6;
}

namespace {

CEffect* SwordSkill(const SEffectRequest& request, float slashFactor, bool withLightning) {
  const float s = request.scale;
  // The new effect registers itself, so its pointer is not kept; at scale 4 the factors 1.5 and
  // 2.5 give slash sizes of 6 and 10.
  new CSwordSkill(request.position, s, slashFactor * s, request.direction.x, withLightning);
  return nullptr;
}

CEffect* SwordSkillArm(const SEffectRequest& request) { return SwordSkill(request, 1.5f, false); }
CEffect* LightningSwordSkillArm(const SEffectRequest& request) { return SwordSkill(request, 2.5f, true); }

constexpr library_arm_t kSwordSkillArms[] = {
    {194, SwordSkillArm},
    {195, LightningSwordSkillArm},
};

}  // namespace

bool RegisterSwordSkillArms(CEffectArmTable& arms) { return RegisterArmList(arms, kSwordSkillArms); }

}  // namespace efEffect
