/*
 * Plays a fatal hit from one colour and one scale. PlayFatalHit starts the glows, rings, bursts,
 * sparks and sounds at once, then leaves the crossed streaks to a CFatalHit, which throws a pair
 * every 0.04 s and ends with the third. The parts share the colour but differ in alpha, worked out
 * by FatalHitColours.
 */
#include "effect/library/hits/fatal_hit.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"

namespace efEffect {
namespace {

constexpr double kPairPeriod = 0.04;
constexpr int kPairs = 3;
constexpr float kStreakQuarterTurn = 1.5707964f;
constexpr float kStreakTurn = 0.78539819f;

uint32_t WithAlphaByte(uint32_t argb, uint32_t alpha) { return (alpha << 24) | (argb & 0x00FFFFFFu); }

}  // namespace

// The divisions are whole-number and come first, so the alpha steps down in fives: 200 gives 100,
// 160 and 120, and 203 gives 101, 160 and 120. An alpha below 5 makes the last two invisible.
fatal_hit_colours_t FatalHitColours(uint32_t argb) {
  const uint32_t a = argb >> 24;
  return {WithAlphaByte(argb, a / 2), WithAlphaByte(argb, 4 * (a / 5)), WithAlphaByte(argb, 3 * (a / 5))};
}

CFatalHit::CFatalHit(const D3DXVECTOR3& centreIn, float lengthIn, uint32_t colourIn, float angleOffsetIn,
                     float thicknessIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      length(lengthIn),
      colour(colourIn),
      angleOffset(angleOffsetIn),
      thickness(thicknessIn) {}

bool CFatalHit::Update(double dt) {
  // One long step may owe several pairs; returning at the third keeps it from throwing more.
  for (uint64_t n = TickCount(elapsed, dt, kPairPeriod); n > 0; --n) {
    ThrowPair();
    if (++waves >= kPairs) return false;
  }
  return true;
}

void CFatalHit::ThrowPair() {
  for (int j = 0; j < 2; ++j) {
    // The two streaks cross at right angles, at 45 and 135 degrees before the offset.
    const float rotation = static_cast<float>(j) * kStreakQuarterTurn + kStreakTurn + angleOffset;
    const SBillboardDesc desc = WholeTextureDesc(centre, 0.0f, length / 20.0f * thickness, colour, rotation);
    CBillboard* streak = RegisterWithTexture(std::make_unique<CBillboard>(desc, kFlashLayer, 0.2), "ball_03");
    // A streak that couldn't be made is skipped, and the other is still tried.
    if (streak == nullptr) continue;
    SetSizeTrack(*streak, EaseLinear, length, 0.0f);
    SetEnvelope(*streak, 0.1f, 0.7f);
    streak->depthTest = false;
  }
}

void PlayFatalHit(const D3DXVECTOR3& position, uint32_t colour, float scale) {
  const fatal_hit_colours_t colours = FatalHitColours(colour);
  // The sizes follow from this one: scale 2 gives z 1.6, d 3.2 and streaks of length 12.
  const float z = 0.8f * scale;
  const float d = 2.0f * z;
  for (int i = 0; i < 2; ++i) {
    if (CBillboard* glow = SpawnBillboard("ball_03", position, 0.4, d, 0x78F0F0F0, 6)) DelayParticle(*glow, 0.05 * i);
    if (CBillboard* ring = SpawnBillboard("circle_11", position, 0.4, d, colours.ring, 5))
      DelayParticle(*ring, 0.05 * i);
  }
  for (int j = 0; j < 2; ++j) {
    if (CBillboard* burst = SpawnBillboard("hit1", position, 0.2, d, colours.burst, 5)) DelayParticle(*burst, 0.05 * j);
  }
  SpawnHitSparkBurst(position, colour, 0.1f, 1.5f * z, 1.0, 0.0);
  // Without release() the unique_ptr would delete the effect at the end of this statement, before
  // it threw a streak.
  std::make_unique<CFatalHit>(position, 7.5f * z, colours.streak, -0.1f, 1.0f).release();
  PlayEffectSound("sb021", 100);
  PlayEffectSound("sb023", 100);
}

}  // namespace efEffect
