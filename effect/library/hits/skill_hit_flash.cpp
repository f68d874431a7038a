/*
 * Plays a single flash for a skill hit. The constructor records the place and reach and, for large
 * hits, sends out a shock ring. The first update makes the two rings, the round flash, the sparks
 * and the rays, then ends the effect. The two colours are public fields read in that update, so a
 * caller can still change them after construction.
 */
#include "effect/library/hits/skill_hit_flash.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/hits/hit_impact_extras.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kSkillFlashLayer = 5;
constexpr float kSkillFlashTurnRate = 0.3141593f;  // radians per second
// One fifth of a full turn, 72 degrees, so the five rays are spread evenly.
constexpr float kSkillFlashRaySpacing = 1.256637f;

}  // namespace

CSkillHit1::CSkillHit1(const D3DXVECTOR3& positionIn, float size)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      reach(7.0f * size) {
  if (size >= 2.5f) SpawnCylinderWaveNoZ(position, 0xA06464C8, 30.0f * size, 0xC8C86432, 1.0f, 0.7);
}

bool CSkillHit1::SpawnRing(float turnRate) {
  const float r = reach;
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.3f * r, 0.0f, 0.3f * r);
  desc.angle = kFullTurn * DrawBelowOne();
  desc.colourA = desc.colourB = flash_colour;
  desc.window[2] = 5.0f;
  desc.window[3] = 0.75f;
  auto ring = std::make_unique<CEffectModel>(desc, kSkillFlashLayer, 0.25);
  // If the mesh fails, the unique_ptr destroys the ring and the caller stops.
  if (!ring->model.CreateCylinder(16, 1.0f, 0.3f)) return false;
  LoadEffectTexture(&ring->texture, "effect06");
  ring->scaleTrack = {MotionLerp3, EaseSqrt, {r, 0.0f, r}, {}};
  ring->angleTrack = {MotionRate1, EaseLinear, {turnRate}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.6f}};
  // Clears the alpha at one end of the cone, so its colour fades out along the surface.
  ring->start.colourB &= 0x00FFFFFFu;
  ring->upAligned = true;
  // The view direction is read once, so the ring does not follow a camera that turns during its
  // 0.25 s.
  ring->axis = GetBillboardView().direction;
  ring->depthTest = false;
  ring.release();
  return true;
}

void CSkillHit1::SpawnRays() {
  // One random angle is shared by the five rays, which varies the star without disturbing its
  // spacing.
  const float base = kFullTurn * DrawBelowOne();
  for (int k = 0; k < 5; ++k) {
    SBillboardDesc desc =
        WholeTextureDesc(position, 0.3f, 0.0f, flash_colour | 0xFF000000u, base + static_cast<float>(k) * kSkillFlashRaySpacing);
    desc.pivotY = 0.8f;
    CBillboard* ray = SpawnFlashQuad(desc, 0.3, "ball_05");
    // A ray that cannot be made is skipped and the others still appear.
    if (ray == nullptr) continue;
    SetSizeTrack(*ray, EaseSquare, 0.3f, 1.1f * reach);
    ray->pivotTrack = {MotionLerp2, EaseSquare, {0.0f, 1.2f}, {}};
    SetEnvelope(*ray, 0.0f, 0.7f);
  }
}

bool CSkillHit1::Update(double) {
  // The rings come first, and a failed mesh ends the effect before the flash, sparks and rays. A
  // first ring that succeeded stays when the second fails.
  if (!SpawnRing(-kSkillFlashTurnRate) || !SpawnRing(kSkillFlashTurnRate)) return false;
  if (CBillboard* flash = SpawnFlashQuad(WholeTextureDesc(position, 0.0f, 0.0f, flash_colour, 0.0f), 0.25, "circle_18")) {
    SetSizeTrack(*flash, EaseRoot4, 0.6f * reach, 0.6f * reach);
    SetEnvelope(*flash, 0.2f, 0.65f);
  }
  for (int i = 0; i < 10; ++i) {
    const double lifetime = 0.4 + 0.1 * DrawBelowOne();
    const float half = 0.3f + 0.2f * DrawBelowOne();
    SpawnBallSpark(position, spark_colour, lifetime, reach, half, false);
  }
  SpawnRays();
  return false;
}

}  // namespace efEffect
