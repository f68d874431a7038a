/*
 * Keeps a floor circle alive by spawning short-lived particles at fixed periods instead of holding
 * lasting ones. PulseTrapCircle counts how many period boundaries the latest step crossed and
 * spawns that many parts, so the density does not depend on the frame rate. CCircleTrap supplies
 * its clock and gated step on each update, and calls the same function once in its constructor for
 * the pre-roll. Stopping the pulses is enough to end the picture, since what was spawned runs out
 * by itself.
 */
#include "effect/library/trap/trap_circle.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/flat_quad.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kShadowLayer = 2;
// The periods are shorter than the lives of the quads they spawn (0.5 s for shadows and sigils,
// 1.6 s for flashes), so successive quads overlap: about five sigil rings are alive at once.
constexpr double kShadowPeriod = 0.2;
constexpr double kSigilPeriod = 0.1;
constexpr double kFlashPeriod = 0.6;
constexpr double kPreRoll = 1.0;

// The colour with alpha trunc(fraction × a); a is at most 255.
uint32_t ScaledTrapAlpha(uint32_t rgb, float fraction, float a) {
  return WithAlpha(rgb, static_cast<uint8_t>(fraction * a));
}

// A quad lying on the floor at the circle's centre, fading in over the first tenth of its life
// and out from 70 %, started `age` seconds into it.
CBillboard* SpawnFloorQuad(const D3DXVECTOR3& at, float half, uint32_t color, float rotation, int layer,
                           double lifetime, const char* texture, double age) {
  CPrimitive* quad = SpawnFlatQuad(at, half, color, rotation, layer, lifetime, texture);
  if (quad == nullptr) return nullptr;
  SetEnvelope(*quad, 0.1f, 0.7f);
  // Setting the clock directly makes the quad enter its fade, size and turn part way through.
  quad->elapsed = age;
  return quad;
}

void SpawnRisingGlow(const D3DXVECTOR3& position, uint32_t color, float scale, int layer, double age) {
  const float phi = kFullTurn * DrawBelowOne();
  const float r = DrawAmount() * scale;
  const float h = velkor::draw_uniform_real({0.2f, 0.4f}) * scale;
  const D3DXVECTOR3 at = position + D3DXVECTOR3(r * std::cos(phi), 0.0f, r * std::sin(phi));
  CBillboard* glow = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, h, 2.0f * h, color, 0.0f), layer, 1.4), "ball_02");
  if (glow == nullptr) return;
  const float rise = velkor::draw_uniform_real({2.0f, 2.5f}) * scale;
  // Rises from its own spot on the disc, straight up, by 2.0 to 2.5 times the scale.
  glow->positionTrack = {MotionLerp3, EaseLinear, {at.x, at.y + rise, at.z}, {}};
  SetEnvelope(*glow, 0.1f, 0.7f);
  glow->elapsed = age;
}

}  // namespace

void PulseTrapCircle(const D3DXVECTOR3& position, uint32_t color, float scale, int intensity, int layer, double t,
                     double dt) {
  const float a = static_cast<float>(IntensityAlpha(color, intensity));
  const uint64_t shadows = TickCount(t, dt, kShadowPeriod);
  for (uint64_t k = 0; k < shadows; ++k) {
    // The shadow has a fixed colour and alpha, so neither the trap's colour nor its intensity
    // changes it. With several ticks in a step the ages fall by one period each: a step of 0.5 s
    // gives 0.5, then 0.3.
    SpawnFloorQuad(position, 1.2f * scale, 0x78000000, 0.0f, kShadowLayer, 0.5, "circle_02",
                   dt - static_cast<double>(k) * kShadowPeriod);
  }
  const uint64_t sigils = TickCount(t, dt, kSigilPeriod);
  // The clock serves as the starting angle in radians, so rings made 0.1 s apart start 0.1 radians
  // apart and the sigil seems to turn steadily. Rings of the same step share one angle.
  const float turn = static_cast<float>(t);
  for (uint64_t k = 0; k < sigils; ++k) {
    CBillboard* ring = SpawnFloorQuad(position, 0.9f * scale, ScaledTrapAlpha(color, 0.6f, a), turn, layer, 0.5,
                                      "s_ring0", dt - static_cast<double>(k) * kSigilPeriod);
    if (ring != nullptr) ring->rotationTrack = {MotionLerp1, EaseLinear, {turn + 0.2f}, {}};
  }
  const uint64_t flashes = TickCount(t, dt, kFlashPeriod);
  for (uint64_t k = 0; k < flashes; ++k) {
    CBillboard* flash = SpawnFloorQuad(position, 0.0f, ScaledTrapAlpha(color, 0.7f, a), 0.0f, layer, 1.6, "circle_04",
                                       dt - static_cast<double>(k) * kFlashPeriod);
    // The flash is created with zero size and widens from the centre.
    if (flash != nullptr) SetSizeTrack(*flash, EaseSqrt, 1.4f * scale, 1.4f * scale);
  }
  // Reuses the sigil count, so glows and sigil rings stay one to one.
  for (uint64_t k = 0; k < sigils; ++k) {
    SpawnRisingGlow(position, ScaledTrapAlpha(color, 0.6f, a), scale, layer, dt - static_cast<double>(k) * kSigilPeriod);
  }
}

CCircleTrap::CCircleTrap(const D3DXVECTOR3& positionIn, float scaleIn)
    : CSteeredEmitter(positionIn, scaleIn, 0x64FFFFFF, "ball_03") {
  // The clock moves to 1.0 before the pulse, which then covers the span from 0 to 1 s. The next
  // update continues from there and does not spawn that first second again.
  elapsed += kPreRoll;
  PulseTrapCircle(position, color, scale, intensity, particle_layer, kPreRoll, kPreRoll);
}

bool CCircleTrap::Update(double dt) {
  if (intensity != 0) {
    // Only the latest step is passed, so ticks that fell while the intensity was 0 are not made up
    // later.
    PulseTrapCircle(position, color, scale, intensity, particle_layer, elapsed, GatedStep(*this, dt));
  }
  return true;
}

}  // namespace efEffect
