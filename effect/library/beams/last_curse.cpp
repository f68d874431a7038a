/*
 * Plays a timed sequence by spawning separate billboards, models, an explosion and sounds. Update
 * turns each dt into a span on the effect's clock, hands the span to Gather while it starts before
 * 3.0, and afterwards compares it with fixed marks to call CollapseRing, Burst and the screen
 * fade. An event fires once because its mark lies in the span of a single frame. The steps share
 * position as their centre and size_unit as the factor for sizes and distances, and phase switches
 * the flames on.
 */
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_random.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/beams/laser_curse.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kCurseLayer = 2;
constexpr uint32_t kCurseDark = 0xFF141450;
// The colour of kCurseDark with alpha 0xC8 instead of 0xFF, so motes and flames stay slightly
// translucent.
constexpr uint32_t kCurseMist = 0xC8141450;
constexpr float kCurseHalfTurn = 3.1415927f;

// True when the clock passes `mark` in this frame.
bool ReachesMark(double clock, double clockBefore, double mark) { return clock >= mark && clockBefore < mark; }

// A dark "ball_02" or "ball_03" quad on the curse's layer drawn over the scene; null when it
// could not be registered.
CBillboard* SpawnDarkQuad(const char* texture, const D3DXVECTOR3& at, float halfWidth, float halfHeight,
                          uint32_t colour, double lifetime) {
  auto made =
      std::make_unique<CBillboard>(WholeTextureDesc(at, halfWidth, halfHeight, colour, 0.0f), kCurseLayer, lifetime);
  // Has to be set before the move below, which leaves `made` empty.
  made->depthTest = false;
  return RegisterWithTexture(std::move(made), texture);
}

}  // namespace

CLastCurse::CLastCurse(const D3DXVECTOR3& positionIn, float sizeUnit)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppendOnOverlay),
      position(positionIn),
      size_unit(sizeUnit) {}

// Spawn counts come from the clock span, so they follow the doubled clock: one mote per 0.03 of it
// is about one every 0.015 s of real time.
void CLastCurse::Gather(double clock, double clockBefore) {
  const float k = size_unit;
  const double step = clock - clockBefore;
  const uint64_t motes = TickCount(clock, step, 0.03);
  for (uint64_t i = 0; i < motes; ++i) {
    const double life = 0.8 + 0.2 * RandomUnit();
    const float halfSize = velkor::draw_uniform_real({1.8f, 3.6f}) * k;
    const float distance = velkor::draw_uniform_real({10.0f, 15.0f}) * k;
    const D3DXVECTOR3 start = position + RandomUnitVector() * distance;
    if (CBillboard* mote = SpawnDarkQuad("ball_02", start, halfSize, halfSize, kCurseMist, life)) {
      // The mote starts 10 to 15 size units out in a random direction, and its track ends on the
      // centre.
      mote->positionTrack = {MotionLerp3, EaseSquare, {position.x, position.y, position.z}, {}};
      SetEnvelope(*mote, 0.2f, 0.9f);
    }
  }
  if (phase == 0 && ReachesMark(clock, clockBefore, 0.5)) {
    for (const float grown : {5.0f * k, 10.0f * k}) {
      // Both glows start with no size; the size track alone opens them to 5 and 10 size units.
      if (CBillboard* glow = SpawnDarkQuad("ball_03", position, 0.0f, 0.0f, kCurseDark, 4.2)) {
        SetSizeTrack(*glow, EaseSqrt, grown, grown);
        SetEnvelope(*glow, 0.4f, 0.9f);
      }
    }
  }
  // Set ahead of the test below, so the frame that reaches 1.0 can already spawn flames.
  if (ReachesMark(clock, clockBefore, 1.0)) phase = 1;
  if (phase == 1) {
    // Flames grow with the clock: for a size unit of 1, g is 2.5 at clock 1.0 and about 3.33 at
    // 3.0. The time term is added to k, not multiplied by it, so its share is larger for small
    // curses.
    const auto g = static_cast<float>(((clock - 1.0) / 6.0 + k) * 2.5);
    const D3DXVECTOR3 base = position - D3DXVECTOR3(0.0f, 2.0f * k, 0.0f);
    // Doubled so that flames come in pairs; the parity of j then turns one half a turn each way.
    const uint64_t flames = 2 * TickCount(clock, step, 0.3);
    for (uint64_t j = 0; j < flames; ++j) {
      const double life = 1.0 + 0.3 * RandomUnit();
      const float z = velkor::draw_uniform_real({0.9f, 1.1f}) * g;
      SBillboardDesc desc = WholeTextureDesc(base, 0.5f * z, 0.0f, kCurseMist, 0.0f);
      // Anchors the quad at one edge, so the growing height extends away from the base instead of
      // to both sides of it.
      desc.pivotY = -1.0f;
      auto made = std::make_unique<CBillboard>(desc, kCurseLayer, life);
      made->depthTest = false;
      if (CBillboard* flame = RegisterWithTexture(std::move(made), "ball_02")) {
        SetSizeTrack(*flame, EaseLinear, 1.25f * z, 5.0f * z);
        flame->rotationTrack = {MotionLerp1, EaseSqrt, {j % 2 != 0 ? kCurseHalfTurn : -kCurseHalfTurn}, {}};
        SetEnvelope(*flame, 0.4f, 0.9f);
      }
    }
  }
  if (ReachesMark(clock, clockBefore, 1.0) || ReachesMark(clock, clockBefore, 2.0)) PlayEffectSound("ef104", 100);
}

void CLastCurse::CollapseRing() const {
  const float k = size_unit;
  SEffectModelDesc desc;
  desc.position = position;
  // The y scale is 0 here and at the end of the scale track, so the cylinder stays a flat ring
  // while it shrinks from 40 size units to nothing.
  desc.scale = D3DXVECTOR3(40.0f * k, 0.0f, 40.0f * k);
  desc.angle = 0.0f;
  desc.colourA = kCurseDark;
  desc.colourB = 0x00141450;
  desc.window[2] = 8.0f;
  auto ring = std::make_unique<CEffectModel>(desc, kCurseLayer, 0.5);
  if (!ring->model.CreateCylinder(32, 0.3f, 1.0f)) return;
  LoadEffectTexture(&ring->texture, "effect06");
  ring->scaleTrack = {MotionLerp3, EaseSquare, {0.0f, 0.0f, 0.0f}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {1.0f}};
  // Red (also used for green) and blue repeat the 0x14 and 0x50 of kCurseDark as fractions; only
  // alpha changes across the gradient.
  constexpr float kRed = 20.0f / 255.0f;
  constexpr float kBlue = 80.0f / 255.0f;
  ring->model.SetColorGradient({kRed, kRed, kBlue, 1.0f}, {kRed, kRed, kBlue, 0.0f}, EaseLinear);
  ring->faceCamera = true;
  ring->depthTest = false;
  // Gives up ownership so the ring outlives this scope for its 0.5 s. On the early return above,
  // the unique_ptr still destroys it.
  ring.release();
}

void CLastCurse::Burst() const {
  const float k = size_unit;
  // Two flat streaks keep their width of 120 size units while their height closes to 0.
  for (const float height : {k, 4.0f * k}) {
    if (CBillboard* line = SpawnDarkQuad("ball_02", position, 120.0f * k, height, kCurseDark, 2.0)) {
      SetSizeTrack(*line, EaseLinear, 120.0f * k, 0.0f);
    }
  }
  if (CBillboard* core = SpawnDarkQuad("ball_03", position, 15.0f * k, 15.0f * k, kCurseDark, 2.0)) {
    SetEnvelope(*core, 0.0f, 0.2f);
  }
  // Widens from 30 to 36 size units while its height collapses, so the round glow ends as a line.
  if (CBillboard* wide = SpawnDarkQuad("ball_03", position, 30.0f * k, 30.0f * k, kCurseDark, 2.0)) {
    SetSizeTrack(*wide, EaseLinear, 36.0f * k, 0.0f);
  }
  SpawnBillboardQuickGrow("circle_17", position, 0.6, 60.0f * k, kCurseMist, kCurseLayer);
  SpawnBillboardQuickGrow("ring00", position, 2.0, 50.0f * k, 0x64000000, kCurseLayer);
  new CExplode(position + D3DXVECTOR3(0.0f, 5.0f * k, 0.0f), 40.0f * k, false, kCurseDark, 1, true, 3.0, 10.0f * k,
               0.0f);
  for (const char* sound : {"ef929", "ef078", "ef079"}) PlayEffectSound(sound, 100);
}

bool CLastCurse::Update(double dt) {
  elapsed += dt;
  const double clock = elapsed;
  // The span is 2 dt because elapsed has already been advanced by dt before this call and is
  // advanced again above. With dt = 0.02 and a clock of 3.81, the span starts at 3.77 and contains
  // the 3.8 mark.
  const double clockBefore = clock - 2.0 * dt;
  if (clockBefore < 3.0) {
    Gather(clock, clockBefore);
    return true;
  }
  if (ReachesMark(clock, clockBefore, 3.8) || ReachesMark(clock, clockBefore, 3.9) || ReachesMark(clock, clockBefore, 4.0)) {
    CollapseRing();
    PlayEffectSound("ef082", 100);
  } else if (ReachesMark(clock, clockBefore, 4.5)) {
    Burst();
  } else if (ReachesMark(clock, clockBefore, 5.5)) {
    SpawnScreenFade(0xFF000000, 1.5, 0.333, 0.666);
  } else if (clock >= 6.5) {
    return false;
  }
  return true;
}

}  // namespace efEffect
