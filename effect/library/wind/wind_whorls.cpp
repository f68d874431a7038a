/*
 * Builds each whorl from steps, and each step from two or three quads whose start values continue
 * one another. The lead quad grows and turns quickly; the trailing quads then start at the size
 * and angle it has reached, so the set looks like one swirl that spreads and fades. The public
 * functions repeat the step with a growing delay, either facing the camera or flat on the ground.
 * The arms add sounds, and in one case a gathering effect, around those calls.
 */
#include "effect/library/wind/wind_whorls.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/wind/two_stage_tracks.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kWhorlLayer = 5;
constexpr double kWhorlLife = 0.6;
constexpr double kStepDelay = 0.05;
// Equals the life of 0.6 s times the grow fraction of 0.2, the moment the lead quad finishes
// growing. Changing one of the three without the others breaks the hand-over from lead to trail.
constexpr double kTrailDelay = 0.12;
constexpr float kWhorlTurnFrom = -1.2566371f;
// The turn from the start angle covers about 2.83 radians, or 162 degrees.
constexpr float kWhorlTurnTo = -4.0840702f;
constexpr float kWhorlGrowFraction = 0.2f;
constexpr uint32_t kWhiteWhorl = 0x50FFFFFF;
const D3DXVECTOR3 kGroundAxis(0.0f, 1.0f, 0.0f);

struct whorl_colours_t {
  uint32_t lead;
  uint32_t trail;
};

// Camera-facing, or a flat quad on the ground; null when its manager refuses it.
CBillboard* SpawnWhorlQuad(const D3DXVECTOR3& position, float halfSize, float rotation, uint32_t colour, bool flat,
                           double delay) {
  const SBillboardDesc desc = WholeTextureDesc(position, halfSize, halfSize, colour, rotation);
  // Both branches use the same texture, layer and life; the flat one is a primitive lying across
  // the vertical axis. The result is handled as a billboard either way, so callers need not know
  // which was made.
  CBillboard* quad =
      flat ? RegisterWithTexture(std::make_unique<CPrimitive>(desc, kWhorlLayer, false, kGroundAxis, kWhorlLife),
                                 "wind_00")
           : RegisterWithTexture(std::make_unique<CBillboard>(desc, kWhorlLayer, kWhorlLife), "wind_00");
  if (quad == nullptr) return nullptr;
  quad->depthTest = false;
  DelayParticle(*quad, delay);
  return quad;
}

void SpawnWhorlStep(const D3DXVECTOR3& P, whorl_colours_t colours, float s, float k, bool flat, double D) {
  if (CBillboard* lead = SpawnWhorlQuad(P, s, kWhorlTurnFrom, colours.lead, flat, D)) {
    // Size and angle both reach their targets at the grow fraction and then hold, while the
    // envelope goes on to fade the quad out.
    lead->sizeTrack = {TrackLerp2TwoStage, EaseLinear, {2.0f * s, 2.0f * s}, {kWhorlGrowFraction, 2.0f * s}};
    lead->rotationTrack = {TrackLerp1Clamped, EaseLinear, {kWhorlTurnTo}, {kWhorlGrowFraction}};
    SetEnvelope(*lead, 0.1f, 0.7f);
  }
  // Starts at 2s and the lead's final angle, then widens to 3.2s without turning. For s = 1 that
  // is 2 to 3.2.
  if (CBillboard* trail = SpawnWhorlQuad(P, 2.0f * s, kWhorlTurnTo, colours.trail, flat, D + kTrailDelay)) {
    SetSizeTrack(*trail, EaseLinear, 3.2f * s, 3.2f * s);
    SetEnvelope(*trail, 0.0f, 0.5f);
  }
  if (k <= 0.0f) return;
  if (CBillboard* white = SpawnWhorlQuad(P, 2.0f * s, kWhorlTurnTo, kWhiteWhorl, flat, D + kTrailDelay)) {
    // The white quad shares the trail's start and delay but ends at 2sk, so s = 1 and k = 3.2 take
    // it from 2 to 6.4.
    SetSizeTrack(*white, EaseSqrt, 2.0f * s * k, 2.0f * s * k);
    SetEnvelope(*white, 0.0f, 0.5f);
  }
}

void PlayWhorlSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlayEffectSound(name, 100);
}

CEffect* WindWhorlArm(const SEffectRequest& request) {
  SpawnWindWhorl(request.position, 0xC8C85032, request.scale, 3, 3.2f);
  PlayWhorlSounds({"sb021", "ef908", "ef909", "ef044"});
  return nullptr;
}

// Adds two circle flashes 0.08 s apart and a concentration effect before a whorl of five steps,
// where the plain arm has three.
CEffect* GatheringWindWhorlArm(const SEffectRequest& request) {
  const D3DXVECTOR3& P = request.position;
  const float s = request.scale;
  for (int i = 0; i < 2; ++i) SpawnBillboardAfter("circle_04", P, 0.4, 3.8f * s, 0x50FF6446, kWhorlLayer, 0.08 * i);
  // Releasing the unique pointer gives up ownership here, so the effect is not destroyed at the
  // end of the statement.
  std::make_unique<CConcentrate>(&P, 0x78FFFFFF, kWhorlLayer, 0.15, 0.005, 9.0f * s, 0.2f).release();
  SpawnWindWhorl(P, 0xC8C86432, s, 5, 3.2f);
  PlayWhorlSounds({"sb022", "ef908", "ef909", "ef933", "ef044", "ef703"});
  return nullptr;
}

CEffect* GroundWindWhorlArm(const SEffectRequest& request) {
  SpawnGroundWindWhorl(request.position, request.scale, 3.2f);
  PlayWhorlSounds({"sb021", "ef908", "ef909", "ef044"});
  return nullptr;
}

constexpr library_arm_t kWindWhorlArms[] = {
    {441, WindWhorlArm}, {442, GatheringWindWhorlArm}, {443, GroundWindWhorlArm}};

}  // namespace

void SpawnWindWhorl(const D3DXVECTOR3& position, uint32_t colour, float size, int steps, float spread) {
  // The trail keeps the colour but takes 0.4 of its alpha, truncated: 0xC8 (200) becomes 80, which
  // is 0x50. The ground version has that same pair written out as constants.
  const uint32_t faint = WithAlpha(colour, static_cast<uint8_t>(static_cast<float>(colour >> 24) * 0.4f));
  // Step i starts at 0.05i seconds, so five steps begin within 0.2 s. A step count of 0 or less
  // draws nothing.
  for (int i = 0; i < steps; ++i) SpawnWhorlStep(position, {colour, faint}, size, spread, false, kStepDelay * i);
}

void SpawnGroundWindWhorl(const D3DXVECTOR3& position, float size, float spread) {
  for (int i = 0; i < 3; ++i) SpawnWhorlStep(position, {0xC8C85032, 0x50C85032}, size, spread, true, kStepDelay * i);
}

bool RegisterWindWhorlArms(CEffectArmTable& arms) { return RegisterArmList(arms, kWindWhorlArms); }

}  // namespace efEffect
