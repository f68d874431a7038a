/*
 * Runs the lime bomb as a chain of self-registered controllers, each handing over to the next and
 * then ending by returning false from Update. The bomb creates the fires, each fire creates one
 * meteor, and the meteor strikes at its fallTime. Every constructor registers the new effect, so
 * the unique_ptr is released at once and nothing here keeps a pointer to it; the meteor's trail is
 * the exception and follows its own ownership protocol. Events are timed against each controller's
 * own elapsed clock, which starts afresh at every stage.
 */
#include "effect/library/bombs/lime_bomb.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/auras/aria.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/bursts/elemental_explosion.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/bombs/lime_bomb_sparks.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/sound_chord.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr float kCircleTurn = 0.21991149f;  // 0.07 pi
constexpr int kRingFires = 16;

// Holds 0 for the first fifth, then climbs linearly to 1 at half the life: t = 0.35 gives 0.15 /
// 0.3 = 0.5.
float EaseLateRamp(double t) { return t < 0.2 ? 0.0f : static_cast<float>(std::min(1.0, (t - 0.2) / 0.3)); }
float EaseQuickSqrt(double t) { return static_cast<float>(std::sqrt(std::min(1.0, t / 0.2))); }

// True only for the step in which the clock crosses `time`, so an event fires once whatever the
// frame rate. With time 0.9 and dt 0.25, elapsed 1.0 passes because 0.75 < 0.9, while 1.25 fails
// because the step already began at 1.0.
bool Reaches(double elapsed, double dt, double time) { return elapsed >= time && elapsed - dt < time; }

// A flat quad on layer 5 lying on the ground; null when refused.
CPrimitive* SpawnFlatQuad(const char* texture, const D3DXVECTOR3& position, float halfSize, uint32_t colour,
                          double lifetime) {
  const SBillboardDesc desc = WholeTextureDesc(position, halfSize, halfSize, colour, 0.0f);
  return RegisterWithTexture(
      std::make_unique<CPrimitive>(desc, kFlashLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime), texture);
}

// The turn is spread over the quad's whole life, so the 0.7 s circle spins faster than the long
// one although both cover the same angle.
void TurnCircle(CPrimitive& circle) { circle.rotationTrack = {MotionLerp1, EaseLinear, {kCircleTurn}, {}}; }

}  // namespace

CLimeBomb::CLimeBomb(const D3DXVECTOR3& centreIn, float sizeIn, double durationIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      centre(centreIn),
      size(sizeIn) {
  CPrimitive* circle =
      SpawnFlatQuad("s_ring0", centre + D3DXVECTOR3(0.0f, 0.1f, 0.0f), 6.0f * size, 0xB4286408, duration);
  // Only the styling below needs the circle. If it is refused, the bomb still runs its timeline,
  // since Update never refers to it.
  if (circle == nullptr) return;
  TurnCircle(*circle);
  SetEnvelope(*circle, 0.2f, 0.9f);
  circle->colorTrack = {MotionLerp4, EaseLateRamp, {200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f, 1.0f}, {}};
  // Shrinks from 6 * size to size within the first fifth of the life, the same moment at which
  // Update adds the second circle. The square root makes it start fast: half the way is done at t
  // = 0.05.
  SetSizeTrack(*circle, EaseQuickSqrt, size, size);
}

bool CLimeBomb::Update(double dt) {
  if (Reaches(elapsed, dt, 0.2 * duration)) {
    if (CPrimitive* circle = SpawnFlatQuad("s_ring0", centre + D3DXVECTOR3(0.0f, 0.1f, 0.0f), size, 0x50286408, 0.7)) {
      TurnCircle(*circle);
      SetEnvelope(*circle, 0.0f, 0.5f);
      SetSizeTrack(*circle, EaseSqrt, 1.8f * size, 1.8f * size);
    }
  }
  // For a duration of 3.0 the fires go out at 0.9 s and the bomb ends there; the first circle
  // stays for its own 3.0 s lifetime.
  if (!Reaches(elapsed, dt, 0.3 * duration)) return true;
  ReleaseFires();
  return false;
}

// Places two fires on each of 16 spokes, at radius size and size / 2, with separately drawn burst
// times of 0.3 to 0.7 of the duration. The centre fire waits 0.8 of it, so it bursts after all the
// others. Only the outer ring and the centre are loud, which keeps the inner ring from doubling
// the sounds.
void CLimeBomb::ReleaseFires() {
  for (int i = 0; i < kRingFires; ++i) {
    const float angle = static_cast<float>(i) * 3.1415927f / 8.0f;
    const D3DXVECTOR3 out(size * std::cos(angle), 0.0f, size * std::sin(angle));
    const double outerBurst = (RandomUnit() * 0.4 + 0.3) * duration;
    std::make_unique<CLimeBombFire>(outerBurst, centre + out, 0.1f * size, false, true).release();
    const double innerBurst = (RandomUnit() * 0.4 + 0.3) * duration;
    std::make_unique<CLimeBombFire>(innerBurst, centre + out / 2.0f, 0.1f * size, false, false).release();
  }
  std::make_unique<CLimeBombFire>(0.8 * duration, centre, 0.3f * size, true, true).release();
  PlaySoundChord({"ef063", "ef064", "ef077"});
}

CLimeBombFire::CLimeBombFire(double burstTimeIn, const D3DXVECTOR3& centreIn, float sizeIn, bool quietIn, bool loudIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      burstTime(burstTimeIn),
      centre(centreIn),
      size(sizeIn),
      quiet(quietIn),
      loud(loudIn) {}

bool CLimeBombFire::Update(double dt) {
  // Tests the start of the step, so the step that crosses burstTime still emits its sparks. The
  // loop makes up for several periods passing in one long step.
  if (!quiet && burstTime > elapsed - dt) {
    for (uint64_t n = TickCount(elapsed, dt, 0.05); n > 0; --n) SpawnRisingSpark(centre, 0xC8C85032, 0.7, size, 0.0);
  }
  if (Reaches(elapsed, dt, burstTime - 0.5)) {
    if (CPrimitive* glow =
            SpawnFlatQuad("ball_03", centre + D3DXVECTOR3(0.0f, 0.1f, 0.0f), 1.4f * size, 0xFFC86432, 1.0)) {
      // The glow lives 1.0 s and peaks halfway, and it starts 0.5 s early, so it is brightest just
      // as the fire bursts.
      SetEnvelope(*glow, 0.5f, 0.5f);
    }
  }
  if (elapsed < burstTime) return true;
  SpawnParticleSpray("ball_05", centre, size, 15.0f * size, 0.3f * size, 0xC8C85032, 5, 4, true, 0.0);
  // The quiet flag becomes the meteor's fromSky: the one fire without sparks is the one whose
  // meteor drops from above.
  std::make_unique<CLimeBombMeteo>(1.0, centre, 30.0f, quiet, loud, 0.7f * size).release();
  return false;
}

CLimeBombMeteo::CLimeBombMeteo(double fallTimeIn, const D3DXVECTOR3& centreIn, float heightIn, bool fromSkyIn,
                               bool loudIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      fallTime(fallTimeIn),
      centre(centreIn),
      size(sizeIn),
      height(heightIn),
      fromSky(fromSkyIn),
      loud(loudIn) {
  MakeTrail();
  if (loud) PlayEffectSound("ef933", 100);
}

// Builds the beam and its glowing head. If the beam was not listed, the unique_ptr deletes it,
// trail stays null and the meteor carries on without one. Otherwise the keep flag is set before
// the raw pointer is stored, since the meteor will use it across updates.
void CLimeBombMeteo::MakeTrail() {
  auto beam = std::make_unique<CEffectBeam>(0xFFB47832, true, size, trailLife, 1.0f);
  if (!(beam->flags & kEffectListed)) return;
  LoadEffectTexture(&beam->texture, "beam_00");
  beam->vTop = 0.5f;
  beam->vBottom = 0.75f;
  beam->AddPoint(fromSky ? centre + D3DXVECTOR3(0.0f, height, 0.0f) : centre);
  const double headLife = fallTime + trailLife;
  auto head = std::make_unique<CBillboard>(WholeTextureDesc(centre, 2.0f * size, 2.0f * size, 0xDCFF3C28, 0.0f),
                                           kFlashLayer, headLife);
  LoadEffectTexture(&head->texture, "ball_03");
  // The head stays at full strength until landing, then fades during trailLife: 1.0 / (1.0 + 0.6)
  // = 0.625 of its life.
  const float fadeFrom = headLife > 0.0 ? static_cast<float>(fallTime / headLife) : 0.0f;
  head->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {fadeFrom}};
  beam->heads.push_back(head.release());
  beam->flags |= kEffectKeepOnFinish;
  trail = beam.release();
}

// A beam that is no longer listed has finished, and with the keep flag set its deletion falls to
// the meteor. Run this before touching trail in an update.
void CLimeBombMeteo::DropTrailIfEnded() {
  if (trail == nullptr || (trail->flags & kEffectListed)) return;
  delete trail;
  trail = nullptr;
}

// Checks for a finished beam first: clearing the keep flag on one that has already left the list
// would leave nobody to delete it. A beam still running goes back to the list, which then disposes
// of it.
void CLimeBombMeteo::HandTrailBack() {
  DropTrailIfEnded();
  if (trail != nullptr) trail->flags &= ~kEffectKeepOnFinish;
  trail = nullptr;
}

void CLimeBombMeteo::Impact() {
  const D3DXVECTOR3 g = centre + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  SpawnPrimitiveQuickGrow("circle_11", g, 0.7, 10.0f * size, 0xC8C85032, kFlashLayer);
  // The sky meteor passes its loud flag to CExplosion and returns, so the two ground sounds below
  // belong to the hopping meteors only.
  if (fromSky) {
    for (int i = 0; i < 2; ++i) {
      if (CPrimitive* glow = SpawnFlatQuad("ball_03", g, 1.4f * size, 0xFFC86432, 1.1 * trailLife)) {
        SetEnvelope(*glow, 0.1f, 0.8f);
      }
    }
    std::make_unique<CExplosion>(g, loud, 1.0f, 1, 5.0f * size).release();
    return;
  }
  SpawnExplodeFlash(g, size);
  SpawnParticleSpray("stone_01", g, 3.0f * size, 12.0f * size, size, 0xFFFFDCC8, 2, 2, true, 0.0);
  if (loud) {
    PlayEffectSound("ef060", 100);
    PlayEffectSound("ef061", 100);
  }
}

bool CLimeBombMeteo::Update(double dt) {
  DropTrailIfEnded();
  const double f = fallTime;
  if (Reaches(elapsed, dt, f)) Impact();
  // A fall of no time (or less) has landed at once: no division by it.
  const double t = f > 0.0 ? std::min(1.0, elapsed / f) : 1.0;
  // The height follows half a sine wave, 0 to `height` and back. A sky meteor skips the rising
  // half and so first appears at the top: with height 30 it is at 30 for t = 0.5, about 21.2 at
  // 0.75 and on the ground at 1.
  if (!(fromSky && t < 0.5)) {
    const float hop = height * static_cast<float>(std::fabs(std::sin(3.141592653589793 * t)));
    const D3DXVECTOR3 head = centre + D3DXVECTOR3(0.0f, hop, 0.0f);
    // Adds at most one point per update even when several 1/60 s ticks passed, because the head
    // has only one position in a step. After landing t stays at 1, so points gather at the centre
    // while the trail runs out.
    if (trail != nullptr && TickCount(elapsed, dt, 1.0 / 60.0) > 0) trail->AddPoint(head);
    if (elapsed >= 0.5 * f && elapsed < f) {
      for (uint64_t n = TickCount(elapsed, dt, 0.01); n > 0; --n) SpawnFireStreak(head, 0.5, 1.8f * size);
    }
  }
  if (elapsed < f + trailLife) return true;
  HandTrailBack();
  return false;
}

void LaunchLimeBomb(const D3DXVECTOR3& position) {
  std::make_unique<CAria>(position + D3DXVECTOR3(0.0f, 4.0f, 0.0f), 0xFFC86432, 0xFFC85032, 0xFFC83232, 0.8, 10.0f)
      .release();
  std::make_unique<CLimeBomb>(position, 17.0f, 3.0).release();
}

}  // namespace efEffect
