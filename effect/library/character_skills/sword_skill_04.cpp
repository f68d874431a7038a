/*
 * Builds a column of light and then feeds it tubes and smoke from a timed controller.
 * LaunchSwordSkill04 makes the rings and the controller, whose constructor spawns the pillar,
 * glows and sounds at once. Update then counts ticks of two periods and calls SpawnTube and
 * SpawnTongue, and the number of tubes made, not a clock, ends it.
 */
#include "effect/library/character_skills/sword_skill_04.h"

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/flash_envelope.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/spawners/rising_smoke.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kFlameColumnLayer = 5;
constexpr int32_t kFlameColumnTubes = 6;
constexpr float kFlameColumnPillarHalfHeight = 40.0f;
const D3DXVECTOR3 kFlameColumnUp(0.0f, 1.0f, 0.0f);

void SpawnColumnPillar(const D3DXVECTOR3& p, float s) {
  // A scale of 0 gives the texture no repeats rather than a division by zero.
  const float repeats = s != 0.0f ? 20.0f / s : 0.0f;
  SBillboardDesc desc;
  const float size[2] = {0.0f, kFlameColumnPillarHalfHeight};
  const float window[4] = {0.25f, 0.0f, 0.5f, repeats};
  SetBillboardDesc(&desc, p, size, 0xA0FFFFFF, 0.0f, window);
  desc.pivotY = 1.0f;
  auto made = std::make_unique<CPrimitive>(desc, kFlameColumnLayer, false, kFlameColumnUp, 1.0);
  // With the up axis the pillar turns to face the camera but stays vertical.
  made->faceCameraAroundAxis = true;
  CPrimitive* pillar = RegisterWithTexture(std::move(made), "beam_02");
  if (pillar == nullptr) return;
  // The flash envelope takes the width from 0 to 0.25 * s and back to 0; the half height is equal
  // at both ends and so stays at 40.
  pillar->sizeTrack = {MotionLerp2, EaseFlashEnvelope, {0.25f * s, kFlameColumnPillarHalfHeight}, {}};
  pillar->uvTrack = {MotionRate4, EaseLinear, {0.0f, -5.0f, 0.0f, -5.0f}, {}};
}

void SpawnColumnGlow(const D3DXVECTOR3& p, float g) {
  const SBillboardDesc desc = WholeTextureDesc(p, 0.0f, 0.0f, 0xA0C85032, 0.0f);
  CPrimitive* glow =
      RegisterWithTexture(std::make_unique<CPrimitive>(desc, kFlameColumnLayer, false, kFlameColumnUp, 1.0), "ball_02");
  if (glow != nullptr) glow->sizeTrack = {MotionLerp2, EaseFlashEnvelope, {g, g}, {}};
}

}  // namespace

CSwordSkill04::CSwordSkill04(const D3DXVECTOR3& positionIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn) {
  SpawnColumnPillar(position, scale);
  // Each glow is 1.2 times the last: a scale of 5 gives 5, 6 and 7.2.
  for (const float g : {1.0f, 1.2f, 1.44f}) SpawnColumnGlow(position, g * scale);
  for (const char* sound : {"ef909", "ef077", "ef933", "ef931", "ef803", "ef063", "ef064", "ef072"}) {
    PlayEffectSound(sound, 100);
  }
}

void CSwordSkill04::SpawnTube() const {
  const float s = scale;
  const float angle = kFullTurn * DrawBelowOne();
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.3f * s, 1.2f * s, 0.3f * s);
  desc.angle = angle;
  desc.colourA = desc.colourB = 0x78C85032;
  desc.window[2] = 2.0f;
  auto tube = std::make_unique<CEffectModel>(desc, kFlameColumnLayer, 0.4);
  // On failure the unique_ptr destroys the tube; after success release gives up that ownership.
  if (!tube->model.CreateCylinder(12, 1.5f, 1.0f)) return;
  LoadEffectTexture(&tube->texture, "effect09");
  tube->start.colourA &= 0x00FFFFFFu;
  // From 0.3, 1.2, 0.3 times s to 1, 0.3, 1 times s: the tube flattens as it widens.
  tube->scaleTrack = {MotionLerp3, EaseLinear, {s, 0.3f * s, s}, {}};
  // A tenth of pi, 18 degrees, on from its random start.
  tube->angleTrack = {MotionLerp1, EaseLinear, {angle + 0.31415927f}, {}};
  tube->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.8f}};
  tube->cull = false;
  tube.release();
}

void CSwordSkill04::SpawnTongue() const {
  // A scale of 5 and a draw of 0 give r = 1.6, so the tongue stands 0.8 to 1.6 from the centre.
  const float r = (0.1f * DrawAmount() + 0.4f) * 0.8f * scale;
  const float a = kFullTurn * DrawBelowOne();
  const float d = velkor::draw_uniform_real({r / 2.0f, r});
  const D3DXVECTOR3 at = position + D3DXVECTOR3(d * std::cos(a), 0.0f, d * std::sin(a));
  SpawnRisingSmoke(at, 0x64C83232, 0.4, r / 3.0f, 4.0f * scale, 10.0f);
}

bool CSwordSkill04::Update(double dt) {
  const uint64_t tubes = TickCount(elapsed, dt, 0.1);
  for (uint64_t i = 0; i < tubes; ++i) {
    SpawnTube();
    // The count rises after the spawn, so the sixth tube is made before the effect ends, and that
    // step makes no tongues.
    if (++tube_count >= kFlameColumnTubes) return false;
  }
  const uint64_t tongues = TickCount(elapsed, dt, 0.01);
  for (uint64_t i = 0; i < tongues; ++i) SpawnTongue();
  return true;
}

// Constructing the class directly leaves out these rings.
CSwordSkill04* LaunchSwordSkill04(const D3DXVECTOR3& position, float scale) {
  SpawnRingTrio(position, 2.0f * scale, 0x64C85032, false);
  return new CSwordSkill04(position, scale);
}

}  // namespace efEffect
