/*
 * Emits the combo burst from one short-lived controller. Its first update lays a disc, then
 * separate periodic ticks add streaks, pillars and rings around a shared raised position. The
 * pieces carry their own lifetimes and tracks, so they play on after the controller has ended with
 * its last pillar.
 */
#include "effect/library/bursts/combo.h"

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/auras/magic_square.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/streak_aim.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr double kComboStreakPeriod = 0.02;
constexpr double kComboPillarPeriod = 0.1;
constexpr double kComboRingPeriod = 0.07;
constexpr int kComboPillars = 4;
constexpr int kComboRings = 3;
constexpr float kTubeTurn = 0.15707964f;  // pi / 20
const D3DXVECTOR3 kComboFacing(0.0f, 1.0f, 0.0f);

// The colour's RGB with its alpha scaled and rounded.
uint32_t ScaledAlpha(uint32_t colour, float factor) {
  // The factor must stay within 0 to 1, since a larger alpha would lose its top bits in the shift.
  // An alpha of 255 becomes 204 at 0.8 and 159 at 0.625.
  const long alpha = std::lround(static_cast<float>(colour >> 24) * factor);
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

struct combo_tube_t {
  D3DXVECTOR3 scale;
  D3DXVECTOR3 end_scale;
  uint32_t colour;
  float repeat;
  int slices;
  float top_radius;
};

// A tube fading towards its top that turns by pi / 20 while its scale track reshapes it.
void SpawnComboTube(const D3DXVECTOR3& position, const combo_tube_t& tube, int layer, double lifetime) {
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = tube.scale;
  desc.angle = kFullTurn * DrawBelowOne();
  desc.colourA = tube.colour;
  desc.colourB = tube.colour;
  desc.window[2] = tube.repeat;
  desc.window[3] = 1.0f;
  CEffectModel* made = std::make_unique<CEffectModel>(desc, layer, lifetime).release();
  if (!made->model.CreateCylinder(tube.slices, tube.top_radius, 1.0f)) return;
  LoadEffectTexture(&made->texture, "effect09");
  // Clears only the alpha of one end colour and keeps its RGB, so the tube fades to transparent
  // without darkening.
  made->start.colourA &= 0x00FFFFFFu;
  made->scaleTrack = {MotionLerp3, EaseLinear, {tube.end_scale.x, tube.end_scale.y, tube.end_scale.z}, {}};
  // The track's target is an absolute angle, so the random starting angle has to be included for
  // the turn to be pi / 20.
  made->angleTrack = {MotionLerp1, EaseLinear, {desc.angle + kTubeTurn}, {}};
  made->alphaTrack = {MotionEnvelope1, EaseSquare, {0.2f}, {0.6f}};
  // Both sides of the wall are drawn, which lets the inside of the open tube show.
  made->cull = false;
}

}  // namespace

CCombo::CCombo(const D3DXVECTOR3& positionIn, uint32_t mainColour, uint32_t secondColour, bool announceIn,
               int particleLayer, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn + D3DXVECTOR3(0.0f, 0.3f, 0.0f)),
      size(sizeIn),
      main_colour(mainColour),
      second_colour(secondColour),
      particle_layer(particleLayer),
      announce(announceIn) {}

bool CCombo::Update(double dt) {
  // Runs in the first update whatever its dt, so the disc does not wait for a tick.
  if (!started) {
    started = true;
    SpawnDisc();
    if (announce) PlayEffectSound("ef802", 100);
  }
  const uint64_t streaks = TickCount(elapsed, dt, kComboStreakPeriod);
  for (uint64_t i = 0; i < streaks; ++i) SpawnStreak();
  if (pillar_count < kComboPillars) {
    const uint64_t pillars = TickCount(elapsed, dt, kComboPillarPeriod);
    // The count is checked again inside the loop because one long step can bring several ticks;
    // without it a stall would make more than four pillars.
    for (uint64_t i = 0; i < pillars && pillar_count < kComboPillars; ++i) SpawnPillar();
  }
  if (ring_count < kComboRings) {
    const uint64_t rings = TickCount(elapsed, dt, kComboRingPeriod);
    for (uint64_t i = 0; i < rings && ring_count < kComboRings; ++i) SpawnRing();
  }
  // The fourth pillar ends the controller, at about 0.4 s. The three rings are due by 0.21 s and
  // are handled earlier in the same update, so none is cut off. Streaks have no cap and simply
  // stop with it.
  return pillar_count < kComboPillars;
}

void CCombo::SpawnDisc() {
  // The disc ignores the alpha of main_colour and is forced opaque, and it lasts twice as long as
  // the pillars and rings.
  const float half = 2.0f * size;
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(position, half, half, main_colour | 0xFF000000u, 0.0f),
                                           particle_layer, false, kComboFacing, 2.0 * duration);
  if (CPrimitive* disc = RegisterWithTexture(std::move(made), "circle_02")) SetEnvelope(*disc, 0.1f, 0.7f);
}

// Starts a thin streak on a circle of 0.7 to 0.9 * size and sends it to 1.25 times that radius and
// 2 to 3 * size up. The same angle is used for both ends, so it leans straight outwards. Its alpha
// is drawn between 153 and 255.
void CCombo::SpawnStreak() {
  const double lifetime = (0.4 + 0.2 * RandomUnit()) * duration;
  const float halfWidth = (0.02f + 0.04f * DrawAmount()) * size;
  const float halfHeight = (0.8f + 0.8f * DrawAmount()) * size;
  const float r = 0.7f + 0.2f * DrawAmount();
  const float a = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 start(position.x + r * size * std::cos(a), position.y, position.z + r * size * std::sin(a));
  const long alpha = std::lround((0.6f + 0.4f * DrawAmount()) * 255.0f);
  const uint32_t colour = (second_colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(start, halfWidth, halfHeight, colour, 0.0f),
                                           particle_layer, false, kComboFacing, lifetime);
  CPrimitive* streak = RegisterWithTexture(std::move(made), "effect06");
  if (streak == nullptr) return;
  const D3DXVECTOR3 end(position.x + 1.25f * r * size * std::cos(a), position.y + (2.0f + DrawAmount()) * size,
                        position.z + 1.25f * r * size * std::sin(a));
  AimStreak(*streak, end);
  SetEnvelope(*streak, 0.2f, 0.8f);
}

// The tube widens from 0.7 to 1.0 * size while its height sinks from 4 * size to nothing. The
// counter rises even if a piece was refused, which guarantees that Update reaches its end.
void CCombo::SpawnPillar() {
  SpawnPrimitiveQuickGrow("circle_18", position, duration, 1.6f * size, main_colour, particle_layer);
  const combo_tube_t pillar = {D3DXVECTOR3(0.7f * size, 4.0f * size, 0.7f * size), D3DXVECTOR3(size, 0.0f, size),
                         ScaledAlpha(main_colour, 0.8f), 3.0f, 12, 1.5f};
  SpawnComboTube(position, pillar, particle_layer, duration);
  ++pillar_count;
}

void CCombo::SpawnRing() {
  // The ground circle's sizes are 1.6 times the tube's widths, 1.6 * 0.78 = 1.248 and 1.6 * 2.6 =
  // 4.16, so circle and tube spread in proportion. Change them together.
  SpawnGroundCircle(position, duration, 1.248f * size, 4.16f * size, second_colour, particle_layer);
  const combo_tube_t ring = {D3DXVECTOR3(0.78f * size, 2.0f * size, 0.78f * size),
                       D3DXVECTOR3(2.6f * size, 0.5f * size, 2.6f * size), ScaledAlpha(second_colour, 0.625f), 4.0f,
                       24, 1.3f};
  SpawnComboTube(position, ring, particle_layer, duration);
  ++ring_count;
}

}  // namespace efEffect
