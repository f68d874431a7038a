/*
 * Runs three small controllers and a one-off shower of sparkles. Each controller's Update turns
 * the frame's step into a number of period boundaries crossed, spawns particles for them and
 * returns false when its time or count is used up. The particles live on by themselves, so a
 * controller may end before its last ones do. The smoke comes from the poison cloud's helpers. The
 * arms at the end of the anonymous namespace bind colours and sizes to request ids.
 */
#include "effect/library/status/status_smoke.h"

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
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/status/poison_cloud.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr double kFailItemPeriod = 0.02;
constexpr double kFailItemEnd = 1.2;
constexpr double kFailSoundTime = 0.01;
constexpr double kBlindPeriod = 0.1;
constexpr int kBlindBursts = 10;
constexpr double kDownerPeriod = 0.015;
constexpr int kDownerSparkles = 40;

// Sparkle i appears 0.02 i s late and lower the larger i is, which makes separate still sparkles
// read as one falling shower. The middle of the height band drops from 1 to about 0.32 of k s
// between i = 0 and i = 39.
void SpawnDownerSparkle(const D3DXVECTOR3& position, float s, int i) {
  const float f = static_cast<float>(i) / static_cast<float>(kDownerSparkles);
  const float a = DrawBelowOne() * kFullTurn;
  // The square root spreads the points evenly over the disc; without it they would crowd at the
  // centre.
  const float d = std::sqrt(DrawAmount()) * s * 1.3f;
  const float k = DrawAmount() * 0.799999952f + 3.2f;
  const float y = (DrawAmount() * 0.4f - 0.2f + 1.0f - 0.7f * f) * k * s;
  const float b = (DrawAmount() * 0.15f + 0.15f) * s;
  const D3DXVECTOR3 at = position + D3DXVECTOR3(std::cos(a) * d, y, std::sin(a) * d);
  CBillboard* sparkle = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, b, b, 0xB46464C8, 0.785398185f), 5, 0.29999999999999999),
      "cross_01");
  if (sparkle == nullptr) return;
  SetEnvelope(*sparkle, 0.4f, 0.6f);
  sparkle->depthTest = false;
  DelayParticle(*sparkle, 0.02 * i);
}

// The colour is a template argument, so each one yields a plain function for the table below.
template <uint32_t Colour>
CEffect* FailItemArm(const SEffectRequest& request) {
  new CBatFailItem(request.position, Colour, 0, request.scale / 3.0f, 0.8f);
  return nullptr;
}

CEffect* BlindArm(const SEffectRequest& request) {
  new CBatBlind(request.position, request.scale, 0xA0C86432);
  for (const char* name : {"ef072", "ef103", "ef098", "ef077b"}) PlayEffectSound(name, 100);
  return nullptr;
}

template <uint32_t Colour>
CEffect* DownerArm(const SEffectRequest& request) {
  // The added 1 keeps the column open at scale 0, where the radius is 1.
  new CDowner(request.position, Colour, 3.0f, request.scale + 1.0f);
  return nullptr;
}

CEffect* DownerSparklesArm(const SEffectRequest& request) {
  PlayDownerSparkles(request.position, request.scale);
  return nullptr;
}

// Some ids share a launcher: 39 with 355, and 40 with 356.
constexpr library_arm_t kStatusSmokeArms[] = {
    {37, FailItemArm<0xA0B4B4B4>},  {364, FailItemArm<0xA0C86432>}, {365, BlindArm},
    {38, DownerArm<0xC8969632>},    {357, DownerArm<0xC8643296>},   {358, DownerArm<0xC832C832>},
    {359, DownerArm<0xC83232C8>},   {39, DownerArm<0xC8C83232>},    {355, DownerArm<0xC8C83232>},
    {40, DownerArm<0xC8C86432>},    {356, DownerArm<0xC8C86432>},   {391, DownerSparklesArm},
};

}  // namespace

CBatFailItem::CBatFailItem(const D3DXVECTOR3& centreIn, uint32_t smokeColourIn, uint32_t /*unusedColour*/,
                           float sizeIn, float riseFactorIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      size(sizeIn),
      riseFactor(riseFactorIn),
      smokeColour(smokeColourIn) {}

bool CBatFailItem::Update(double dt) {
  const double step = GatedStep(*this, dt);
  // True only in the frame that passes 0.01 s: going from 0 to 0.016 plays the sounds, the next
  // frame starts at 0.016 and does not.
  if (elapsed >= kFailSoundTime && elapsed - step < kFailSoundTime) {
    for (const char* name : {"ef072", "ef103", "ef098"}) PlayEffectSound(name, 100);
  }
  // Going from 0.01 to 0.05 s crosses 0.02 and 0.04 and throws two trios.
  for (uint64_t k = TickCount(elapsed, step, kFailItemPeriod); k > 0; --k) {
    ThrowSmokeTrio(centre, size, riseFactor, smokeColour);
  }
  return elapsed < kFailItemEnd;
}

CBatBlind::CBatBlind(const D3DXVECTOR3& centreIn, float sizeIn, uint32_t colourIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppendOnOverlay),
      centre(centreIn),
      size(sizeIn),
      colour(colourIn) {}

bool CBatBlind::Update(double dt) {
  // The first burst skips the clock. After that a frame gives at most one burst, however many
  // boundaries it crosses, so slow frames stretch the effect instead of dropping bursts.
  if (bursts != 0 && TickCount(elapsed, GatedStep(*this, dt), kBlindPeriod) == 0) return true;
  // A count of 0 asks for no bubbles and leaves just the smoke cluster and columns.
  SpawnPoisonBubbles(centre, colour, size, 0);
  ++bursts;
  return bursts < kBlindBursts;
}

CDowner::CDowner(const D3DXVECTOR3& centreIn, uint32_t colourIn, float heightIn, float radiusIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      height(heightIn),
      radius(radiusIn),
      colour(colourIn) {
  PlayEffectSound("ef064", 100);
  PlayEffectSound("ef098", 100);
}

// Streaks already falling keep their path, because both of its ends were fixed when they were
// made.
void CDowner::SetPosition(const D3DXVECTOR3& position) { centre = position; }

bool CDowner::Update(double dt) {
  const float R = radius;
  const float H = height;
  for (uint64_t k = TickCount(elapsed, GatedStep(*this, dt), kDownerPeriod); k > 0; --k) {
    const float r = (DrawAmount() * 0.4f + 0.4f) * R;
    const float h = DrawAmount() * 0.7f + 0.3f;
    const float a = DrawBelowOne() * kFullTurn;
    // The top end lies 3 to 3.5 heights above the centre. The bottom end is 1 to 1.5 heights below
    // it, on the same angle but at 0.75 of the distance, so the column narrows downwards.
    const D3DXVECTOR3 p = centre + D3DXVECTOR3(std::cos(a) * h * R, (3.0f + 0.5f * DrawAmount()) * H, std::sin(a) * h * R);
    auto made = std::make_unique<CPrimitive>(WholeTextureDesc(p, 0.4f * r, 2.0f * r, colour, 0.0f), 2, true,
                                             D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.8);
    if (CPrimitive* streak = RegisterWithTexture(std::move(made), "ball_02")) {
      const D3DXVECTOR3 q =
          centre + D3DXVECTOR3(std::cos(a) * 0.75f * h * R, -(1.0f + 0.5f * DrawAmount()) * H, std::sin(a) * 0.75f * h * R);
      streak->positionTrack = {MotionLerp3, EaseLinear, {q.x, q.y, q.z}, {}};
      SetEnvelope(*streak, 0.2f, 0.8f);
      D3DXVECTOR3 axis = q - p;
      // The long side must follow the slanted fall, so the upright axis given at construction is
      // replaced; the streak then turns about the new axis to face the camera.
      D3DXVec3Normalize(&streak->axis, &axis);
      streak->faceCameraAroundAxis = true;
    }
    // Refused streaks count too, so the effect still ends after 60 ticks, about 0.9 s. Returning
    // inside the loop drops the frame's remaining ticks and keeps the count exact.
    if (++streaks >= kDownerStreaks) return false;
  }
  return true;
}

void PlayDownerSparkles(const D3DXVECTOR3& position, float s) {
  // The forty sparkles are made at once and wait out their delays, the last 0.78 s, while the
  // downer's streaks fall from the start.
  for (int i = 0; i < kDownerSparkles; ++i) SpawnDownerSparkle(position, s, i);
  new CDowner(position, 0xC86464C8, 3.0f, s + 1.0f);
}

bool RegisterStatusSmokeArms(CEffectArmTable& arms) { return RegisterArmList(arms, kStatusSmokeArms); }

}  // namespace efEffect
