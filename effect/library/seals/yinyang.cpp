/*
 * Emits a seal from four independent streams (symbols, pulse rings, streaks and motes), each with
 * its own period over one shared gated step. The look comes from many overlapping, short-lived
 * quads, while three toggles alternate brightness and layer between successive rings, streaks and
 * motes. The toggles are members so that the alternation carries on from one update to the next.
 * Scale and centre are read when a quad is made.
 */
#include "effect/library/seals/yinyang.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/seals/seal_quads.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr double kSealSymbolPeriod = 0.03;
constexpr double kPulseRingPeriod = 0.7;
constexpr double kSealStreakPeriod = 0.05;
constexpr double kSealMotePeriod = 0.05;

uint32_t GreyWithAlpha(uint32_t alpha) { return alpha << 24 | 0x808080u; }

// Each symbol is faint, alpha 0x24, but one comes every 0.03 s and lives 0.5 s, so about sixteen
// overlap into a solid image. Each also turns 0.1 radians during its life.
void SpawnSymbol(const D3DXVECTOR3& centre, float s, float rotation) {
  CPrimitive* symbol = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(centre, 0.9f * s, 0.9f * s, 0x24FFFFFF, rotation), 2, false,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.5),
      "yinyang");
  if (symbol == nullptr) return;
  symbol->rotationTrack = {MotionLerp1, EaseLinear, {rotation + 0.1f}, {}};
  SetEnvelope(*symbol, 0.3f, 0.7f);
}

void SpawnPulseRing(const D3DXVECTOR3& centre, float s, uint32_t alpha, int layer) {
  CPrimitive* ring = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(centre, 0.8f * s, 0.8f * s, GreyWithAlpha(alpha), 0.0f), layer,
                                   false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2.4),
      "circle_04");
  if (ring == nullptr) return;
  SetSizeTrack(*ring, EaseSqrt, 1.2f * s, 1.2f * s);
  SetEnvelope(*ring, 0.1f, 0.7f);
}

}  // namespace

CYinyang::CYinyang(const D3DXVECTOR3& centreIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      scale(scaleIn) {}

bool CYinyang::Update(double dt) {
  const double step = GatedStep(*this, dt);
  const float s = scale;

  const uint64_t symbols = TickCount(elapsed, step, kSealSymbolPeriod);
  for (uint64_t k = 0; k < symbols; ++k) {
    // elapsed already includes this step, so subtracting it gives the step's start, and each
    // further symbol is one period later. With elapsed 2.0, step 0.06 and k 1 the angle is (1.94 +
    // 0.03) * 0.5 = 0.985. Symbols made in one long step therefore still fan out evenly.
    const auto rotation = static_cast<float>(((elapsed - step) + kSealSymbolPeriod * static_cast<double>(k)) * 0.5);
    SpawnSymbol(centre, s, rotation);
  }

  const uint64_t rings = TickCount(elapsed, step, kPulseRingPeriod);
  for (uint64_t k = 0; k < rings; ++k) {
    // The first ring is the bright one, alpha 224 on layer 6, the next 112 on layer 5.
    SpawnPulseRing(centre, s, ringToggle ? 112u : 224u, ringToggle ? 5 : 6);
    ringToggle = !ringToggle;
  }

  const uint64_t streaks = TickCount(elapsed, step, kSealStreakPeriod);
  for (uint64_t k = 0; k < streaks; ++k) {
    const uint32_t colour = GreyWithAlpha(streakToggle ? 96u : 240u);
    const int layer = streakToggle ? 5 : 6;
    streakToggle = !streakToggle;
    SpawnSealStreak(centre, s, colour, layer);
  }

  const uint64_t motes = TickCount(elapsed, step, kSealMotePeriod);
  for (uint64_t k = 0; k < motes; ++k) {
    const uint32_t colour = GreyWithAlpha(moteToggle ? 60u : 90u);
    const float a = DrawBelowOne() * kFullTurn;
    const float r = DrawAmount() * s;
    const D3DXVECTOR3 p = centre + D3DXVECTOR3(std::cos(a) * r, 0.0f, std::sin(a) * r);
    // Flipped between the choice of colour and that of layer and texture, so the order matters.
    // The first mote gets alpha 90, then layer 6 and "ball_03"; the second gets 60, layer 5 and
    // "ball_02".
    moteToggle = !moteToggle;
    const float g = (DrawAmount() * 0.2f + 0.2f) * s;
    SpawnSealMote(p, g, s, colour, moteToggle ? 6 : 5, moteToggle ? "ball_03" : "ball_02");
  }
  return true;
}

CYinyang* PlayYinyang(const D3DXVECTOR3& centre, float scale) { return new CYinyang(centre, scale); }

}  // namespace efEffect
