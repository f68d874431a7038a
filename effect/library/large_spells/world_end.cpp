/*
 * Plays a timed sequence around one point: motes and streaks gather for three seconds, three rings
 * collapse, an explosion follows and a screen fade closes it. CWorldEnd advances its own clock and
 * fires each event when a mark lies between the previous and the current time. What it spawns runs
 * independently, so the helpers are const and only Update changes the clock and the phase. The
 * arms differ just in their two colours, whose alpha is zero because each use sets the alpha it
 * needs.
 */
#include "effect/library/large_spells/world_end.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kWorldEndLayer = 2;
constexpr float kWorldEndHalfTurn = 3.14159274f;
constexpr float kWorldEndSize = 1.5f;

uint32_t Opaque(uint32_t argb) { return argb | 0xFF000000u; }

// floor(t / period) - floor(prev / period).
int64_t PeriodsCrossed(double clock, double previous, double period) {
  // Counts the boundaries passed, so a long frame catches up: from 0.05 to 0.10 with a period of
  // 0.03 the floors are 1 and 3, giving 2.
  return static_cast<int64_t>(std::floor(clock / period)) - static_cast<int64_t>(std::floor(previous / period));
}

// The mark belongs to the update that reaches it. One landing exactly on it fires, and the next,
// whose previous equals the mark, does not.
bool ClockCrosses(double clock, double previous, double mark) { return clock >= mark && previous < mark; }

// A camera-facing quad on the spell's layer drawn over the scene.
CBillboard* SpawnWorldEndQuad(const char* texture, const D3DXVECTOR3& at, float halfWidth, float halfHeight,
                              uint32_t colour, double lifetime, double delay) {
  CBillboard* quad = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, halfWidth, halfHeight, colour, 0.0f), kWorldEndLayer,
                                   lifetime),
      texture);
  if (quad == nullptr) return nullptr;
  quad->depthTest = false;
  DelayParticle(*quad, delay);
  return quad;
}

CEffect* WhiteWorldEndArm(const SEffectRequest& request) {
  std::make_unique<CWorldEnd>(request.position, 0x00A0D2F0, 0x00FFFFFF, kWorldEndSize).release();
  return nullptr;
}

CEffect* DarkWorldEndArm(const SEffectRequest& request) {
  std::make_unique<CWorldEnd>(request.position, 0x00141450, 0x00000000, kWorldEndSize).release();
  return nullptr;
}

constexpr library_arm_t kWorldEndArms[] = {{419, WhiteWorldEndArm}, {420, DarkWorldEndArm}};

}  // namespace

CWorldEnd::CWorldEnd(const D3DXVECTOR3& positionIn, uint32_t colourAIn, uint32_t colourBIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn),
      colourA(colourAIn),
      colourB(colourBIn) {
  PlayEffectSound("ef075", 100);
  PlayEffectSound("ef104", 100);
}

bool CWorldEnd::Update(double dt) {
  // The clock is advanced here first, so the tests below see the time at the end of this step.
  elapsed += dt;
  const double t = elapsed;
  // The clock before this update, kept rather than worked out as t - 2 dt: at 30 frames a second
  // that difference rounds onto 1.0 itself and the crossing there would be missed.
  const double prev = previousClock;
  previousClock = t;
  // Tested on the previous time, so the update that passes 3.0 still belongs to the gathering
  // stage; the later marks are looked at from the next one.
  if (prev < 3.0) {
    for (int64_t n = PeriodsCrossed(t, prev, 0.03); n > 0; --n) SpawnGatheringMote();
    // Must stay ahead of the phase change: an update that crosses both 0.5 and 1.0 would otherwise
    // miss the glows.
    if (phase == 0 && ClockCrosses(t, prev, 0.5)) SpawnGlows();
    if (phase == 0 && ClockCrosses(t, prev, 1.0)) phase = 1;
    // Not an else, so streaks can start in the very update that sets the phase. They come in
    // pairs, and i % 2 gives the two of a pair opposite turns.
    if (phase == 1) {
      const int64_t streaks = 2 * PeriodsCrossed(t, prev, 0.3);
      for (int64_t i = 0; i < streaks; ++i) SpawnStreak(static_cast<float>(t), static_cast<int>(i % 2));
    }
    if (ClockCrosses(t, prev, 1.0) || ClockCrosses(t, prev, 2.0)) PlayEffectSound("ef104", 100);
    return true;
  }
  // One chain, so an update handles a single event and the earliest crossed mark wins. The rings
  // live 0.5 s at 0.2 s spacing and therefore overlap.
  if (ClockCrosses(t, prev, 3.8) || ClockCrosses(t, prev, 4.0) || ClockCrosses(t, prev, 4.2)) {
    SpawnImplodingRing();
    PlayEffectSound("ef082", 100);
  } else if (ClockCrosses(t, prev, 4.5)) {
    SpawnExplosion();
  } else if (ClockCrosses(t, prev, 5.5)) {
    std::make_unique<CScreenFade>(Opaque(colourB), 1.5, 0.333f, 0.666f).release();
  } else if (t >= 6.5) {
    return false;
  }
  return true;
}

void CWorldEnd::SpawnGatheringMote() const {
  const double lifetime = 0.8 + 0.19999999999999996 * RandomUnit();
  // With draws of 0.5 and a size of 1.5 the half-size is 4.05 and the starting distance 18.75. The
  // mote then flies in to the centre within its life of 0.8 to 1 s.
  const float w = (1.8f * DrawAmount() + 1.8f) * size;
  const float d = (5.0f * DrawAmount() + 10.0f) * size;
  const D3DXVECTOR3 direction = RandomUnitVector();
  CBillboard* mote = SpawnWorldEndQuad("ball_02", position + d * direction, w, w, (colourA & 0x00FFFFFFu) | 0xC8000000u,
                                       lifetime, 0.0);
  if (mote == nullptr) return;
  mote->positionTrack = {MotionLerp3, EaseSquare, {position.x, position.y, position.z}, {}};
  SetEnvelope(*mote, 0.2f, 0.9f);
}

void CWorldEnd::SpawnGlows() const {
  for (const float reach : {5.0f, 10.0f}) {
    // Spawned at 0.5 s with a life of 4.2 s, the glows last until about 4.7 s, past the start of
    // the explosion at 4.5 s.
    CBillboard* glow = SpawnWorldEndQuad("ball_03", position, 0.0f, 0.0f, Opaque(colourA), 4.2, 0.0);
    if (glow == nullptr) continue;
    SetSizeTrack(*glow, EaseSqrt, reach * size, reach * size);
    SetEnvelope(*glow, 0.4f, 0.9f);
  }
}

void CWorldEnd::SpawnStreak(float clock, int index) const {
  // Later streaks are longer: at size 1.5 the reach is 3.75 at 1 s and about 4.58 at 3 s.
  const float reach = ((clock - 1.0f) / 6.0f + size) * 2.5f;
  const double lifetime = 1.0 + 0.30000000000000004 * RandomUnit();
  const float w = (0.200000048f * DrawAmount() + 0.9f) * reach;
  CBillboard* streak = SpawnWorldEndQuad("ball_02", position - D3DXVECTOR3(0.0f, 2.0f * size, 0.0f), 0.5f * w, 0.0f,
                                         (colourA & 0x00FFFFFFu) | 0xC8000000u, lifetime, 0.0);
  if (streak == nullptr) return;
  // The constructor has already run, so the pivot is written to both the description and the quad
  // itself to keep them equal.
  streak->desc.pivotY = -1.0f;
  streak->pivotY = -1.0f;
  // The quad starts with no height and stretches to 5 w, while its half-width grows from 0.5 w to
  // 1.25 w.
  SetSizeTrack(*streak, EaseLinear, 1.25f * w, 5.0f * w);
  streak->rotationTrack = {MotionLerp1, EaseSqrt, {index % 2 != 0 ? kWorldEndHalfTurn : -kWorldEndHalfTurn}, {}};
  SetEnvelope(*streak, 0.4f, 0.9f);
}

void CWorldEnd::SpawnImplodingRing() const {
  SEffectModelDesc desc;
  desc.position = position;
  // A vertical scale of zero flattens the cylinder into a flat ring, which then shrinks to nothing
  // at the centre over its half second.
  desc.scale = D3DXVECTOR3(40.0f * size, 0.0f, 40.0f * size);
  // Transparent at the A edge and opaque at the B edge; the gradient set on the mesh below blends
  // between the two.
  desc.colourA = colourA & 0x00FFFFFFu;
  desc.colourB = Opaque(colourA);
  desc.window[2] = 8.0f;
  desc.window[3] = 1.0f;
  auto ring = std::make_unique<CEffectModel>(desc, kWorldEndLayer, 0.5);
  if (!ring->model.CreateCylinder(32, 0.3f, 1.0f)) return;  // the ring is deleted
  LoadEffectTexture(&ring->texture, "effect06");
  ring->scaleTrack = {MotionLerp3, EaseSquare, {0.0f, 0.0f, 0.0f}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {1.0f}};
  ring->model.SetColorGradient(UnpackColor(desc.colourA), UnpackColor(desc.colourB), EaseLinear);
  ring->faceCamera = true;
  ring->depthTest = false;
  ring.release();
}

void CWorldEnd::SpawnExplosion() const {
  const uint32_t opaque = Opaque(colourA);
  // Several parts wait 1 s. As this runs at 4.5 s, they appear at 5.5 s together with the screen
  // fade. The two lines keep their width while their height closes to zero.
  for (const float thickness : {1.0f, 4.0f}) {
    CBillboard* line = SpawnWorldEndQuad("ball_02", position, 120.0f * size, thickness * size, opaque, 1.0, 1.0);
    if (line != nullptr) SetSizeTrack(*line, EaseLinear, 120.0f * size, 0.0f);
  }
  if (CBillboard* flash = SpawnWorldEndQuad("ball_03", position, 15.0f * size, 15.0f * size, opaque, 1.0, 1.0)) {
    SetEnvelope(*flash, 0.0f, 0.2f);
  }
  if (CBillboard* flash = SpawnWorldEndQuad("ball_03", position, 30.0f * size, 30.0f * size, opaque, 1.0, 1.0)) {
    SetSizeTrack(*flash, EaseLinear, 36.0f * size, 0.0f);
  }
  // Bridges that wait: it starts after 0.1 s and lives 1 s, so it is still growing when the
  // flashes appear.
  if (CBillboard* core = SpawnWorldEndQuad("ball_03", position, 0.0f, 0.0f, opaque, 1.0, 0.1)) {
    SetSizeTrack(*core, EaseLinear, 30.0f * size, 30.0f * size);
  }
  // These two have no delay and mark the moment of the explosion itself. The first uses colourA at
  // alpha 200, the wider-lasting second colourB at alpha 100.
  SpawnBillboardQuickGrow("circle_17", position, 0.6, 60.0f * size, (colourA & 0x00FFFFFFu) | 0xC8000000u,
                          kWorldEndLayer);
  SpawnBillboardQuickGrow("ring00", position, 2.0, 50.0f * size, (colourB & 0x00FFFFFFu) | 0x64000000u,
                          kWorldEndLayer);
  PlayEffectSound("ef933", 100, 0.1);
}

bool RegisterWorldEndArms(CEffectArmTable& arms) { return RegisterArmList(arms, kWorldEndArms); }

}  // namespace efEffect
