/*
 * Composes each technique from delayed rings, glow and spark bursts, sounds and a short-lived
 * streak effect. A launcher queues its parts in one call, and later parts carry their own delay
 * instead of being launched by a timer. SpawnKnifeFinisher joins the glows to a CKnifeSkill, and
 * the strike and two of the flurries add rings and sounds around it; the finisher itself is
 * silent, so a caller can run it twice and still play its sounds once. CKnifeSkill is the one part
 * that works over several updates, making streaks until its count is full.
 */
#include "effect/library/character_skills/knife_skill.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_between.h"

namespace efEffect {
namespace {

constexpr int kKnifeLayer = 5;
constexpr double kKnifeStreakPeriod = 0.04;
constexpr int32_t kKnifeStreaks = 3;
constexpr uint32_t kKnifeBlue = 0xC86464C8;
constexpr uint32_t kKnifeFlurryColour = 0xC8643296;

// Puts a new alpha in the top byte and keeps the other three: 0xC8643296 with alpha 100 becomes
// 0x64643296. The alpha must not exceed 255, or its higher bits are lost in the shift.
uint32_t KnifeAlpha(uint32_t colour, uint32_t alpha) { return (alpha << 24) | (colour & 0x00FFFFFFu); }
// 3 (A / 5): the streaks' share of the colour's alpha.
uint32_t StreakColour(uint32_t colour) { return KnifeAlpha(colour, 3u * ((colour >> 24) / 5u)); }

void PlayKnifeSounds(std::initializer_list<const char*> names, double delay = 0.0) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

// The rings, sparks and 32 glows of a finisher; with `randomDelay` each glow starts up to 0.2 s
// after `delay`, else all of them at `delay`.
void SpawnKnifeGlows(const D3DXVECTOR3& p, uint32_t glowColour, uint32_t sparkColour, float s, double delay,
                     bool randomDelay) {
  SpawnGlowBurst(p, 0xC8C86432, s, delay);
  for (const double late : {0.0, 0.05, 0.1}) {
    SpawnBillboardAfter("circle_30", p, 0.3, 1.6f * s, 0x64C86496, kKnifeLayer, delay + late);
  }
  SpawnHitSparksAround(p, sparkColour, 1.4f * s, 24, 1.0f, 1.2, delay);
  for (int i = 0; i < 32; ++i) {
    const float yaw = kFullTurn * DrawBelowOne();
    const float pitch = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 d = DirectionFromAngles(yaw, pitch);
    // The square root moves the draws outward, so the glows do not crowd the centre. A draw of
    // 0.25 gives q = 0.4 s, and that glow flies from 0.2 s to 0.36 s away from p.
    const float q = 0.8f * s * std::sqrt(DrawBelowOne());
    // Between 0.15 and 1.2 whatever the scale: a larger effect spreads its glows wider but does
    // not enlarge them.
    const float h = 0.15f + 1.05f * DrawBelowOne();
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(p + 0.5f * q * d, 0.5f * h, 0.5f * h, glowColour, 0.0f),
                                             kKnifeLayer, 0.4);
    CBillboard* glow = RegisterWithTexture(std::move(made), "ball_02");
    if (glow == nullptr) continue;
    const D3DXVECTOR3 end = p + 0.9f * q * d;
    glow->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
    SetSizeTrack(*glow, EaseSqrt, h, h);
    SetEnvelope(*glow, 0.1f, 0.7f);
    glow->depthTest = false;
    // A negative elapsed is a wait: the glow starts once the time has counted up to 0.
    glow->elapsed = randomDelay ? velkor::RandomBetween(0.0, -0.2) : -delay;
  }
}

// Rounds i of a "circle_11" and a "circle_02" 0.05 i late, and "circle_04" rings 0.08 i late.
void SpawnKnifeRingRounds(const D3DXVECTOR3& p, float half, float wideHalf, int rounds, int wideRings) {
  // The two loops run side by side, both from time 0. Six rounds and four wide rings start their
  // last at 0.25 s and 0.24 s; four and two start theirs at 0.15 s and 0.08 s.
  for (int i = 0; i < rounds; ++i) {
    SpawnBillboardAfter("circle_11", p, 0.4, half, 0x50644BC8, kKnifeLayer, 0.05 * i);
    SpawnBillboardAfter("circle_02", p, 0.4, half, 0x80808080, 6, 0.05 * i);
  }
  for (int i = 0; i < wideRings; ++i) {
    SpawnBillboardAfter("circle_04", p, 0.4, wideHalf, 0x50FFFFFF, kKnifeLayer, 0.08 * i);
  }
}

}  // namespace

CKnifeSkill::CKnifeSkill(const D3DXVECTOR3& positionIn, float lengthIn, uint32_t colourIn, float rotationIn,
                         float thicknessIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      length(lengthIn),
      colour(colourIn),
      rotation(rotationIn),
      thickness(thicknessIn) {}

bool CKnifeSkill::Update(double dt) {
  const uint64_t ticks = TickCount(elapsed, dt, kKnifeStreakPeriod);
  for (uint64_t i = 0; i < ticks; ++i) {
    // A streak starts with no width and thins to nothing as it reaches its length. A length of
    // 52.5 with thickness 1 starts 2.625 high.
    auto made = std::make_unique<CBillboard>(
        WholeTextureDesc(position, 0.0f, length / 20.0f * thickness, colour, rotation), kKnifeLayer, 0.2);
    if (CBillboard* streak = RegisterWithTexture(std::move(made), "ball_03")) {
      SetSizeTrack(*streak, EaseLinear, length, 0.0f);
      SetEnvelope(*streak, 0.1f, 0.7f);
      streak->depthTest = false;
    }
    // The count goes up even when the streak could not be registered, so the effect ends on time
    // regardless. Returning here also drops any ticks left over from a long frame.
    if (++streak_count >= kKnifeStreaks) return false;
  }
  return true;
}

void SpawnKnifeSlash(const D3DXVECTOR3& p, uint32_t colour, float s) {
  // The parts take fixed shares of the colour's alpha. For 0xC8, which is 200, the rings get 100,
  // the glows 160 and the streaks 120. Dividing by 5 first rounds down, so an alpha of 255 gives
  // the glows 204.
  const uint32_t a = colour >> 24;
  for (const double delay : {0.0, 0.05}) {
    SpawnBillboardAfter("circle_11", p, 0.4, 1.6f * s, KnifeAlpha(colour, a / 2u), kKnifeLayer, delay);
  }
  for (const double delay : {0.0, 0.05}) {
    SpawnGrowingGlow("hit1", p, KnifeAlpha(colour, 4u * (a / 5u)), 0.0f, EaseSqrt, 1.6f * s, 1.6f * s, 0.2, delay);
  }
  SpawnHitSparkBurst(p, 0xC8C86432, 0.1f, 0.8f * s, 1.0, 0.0);
  // release() is needed: without it the effect would be destroyed at the end of this statement,
  // before its first update.
  std::make_unique<CKnifeSkill>(p, 6.0f * s, StreakColour(colour), -0.1f, 1.0f).release();
  PlayKnifeSounds({"ef908", "sb020"});
}

void SpawnKnifeSlashRed(const D3DXVECTOR3& p, float s) { SpawnKnifeSlash(p, kKnifeBlue, s); }

void SpawnKnifeFinisher(const D3DXVECTOR3& p, uint32_t colour, float s, float length, float rotation) {
  SpawnKnifeGlows(p, colour, HalfAlpha(colour), s, 0.0, true);
  std::make_unique<CKnifeSkill>(p, length, StreakColour(colour), rotation, 1.0f).release();
}

void SpawnKnifeBurst(const D3DXVECTOR3& p, float s, double delay) {
  // The spark colour is kKnifeBlue with its alpha halved, 200 to 100. Passing false makes the
  // glows start together at the delay instead of scattering over 0.2 s.
  SpawnKnifeGlows(p, kKnifeBlue, 0x646464C8, s, delay, false);
}

void SpawnKnifeStrike(const D3DXVECTOR3& p, uint32_t colour, float s, float rotation) {
  for (const double delay : {0.0, 0.05, 0.1}) {
    SpawnBillboardAfter("circle_11", p, 0.4, 2.2f * s, 0x50644BC8, kKnifeLayer, delay);
  }
  for (const double delay : {0.0, 0.08}) {
    SpawnBillboardAfter("circle_04", p, 0.4, 2.6f * s, 0x50FFFFFF, kKnifeLayer, delay);
  }
  PlayKnifeSounds({"ef909", "ef933", "ef044", "ef703"});
  SpawnKnifeFinisher(p, colour, s, 7.5f * s, rotation);
}

namespace {

void StrikeAtAngle(const D3DXVECTOR3& p, uint32_t colour, float s, float angle, float facing) {
  // Brings a negative angle into the positive turn before mirroring. An angle of -90 becomes 270,
  // and a negative facing then makes it 90, or about 1.571 radians. A facing of 0 does not mirror.
  if (angle < 0.0f) angle += 360.0f;
  if (facing < 0.0f) angle = 360.0f - angle;
  SpawnKnifeStrike(p, colour, s, angle * 0.017453292f);
}

}  // namespace

void SpawnKnifeStrikeAt(const D3DXVECTOR3& p, float s, float angle, float facing) {
  StrikeAtAngle(p, kKnifeBlue, s, angle, facing);
}

void SpawnKnifeStrikeAtOrange(const D3DXVECTOR3& p, float s, float angle, float facing) {
  StrikeAtAngle(p, 0xDCC85032, s, angle, facing);
}

void SpawnKnifeFlurry(const D3DXVECTOR3& p, float s) {
  SpawnKnifeRingRounds(p, 2.2f * s, 2.6f * s, 6, 4);
  // Both finishers share the place and the angle, so their streaks coincide and strengthen each
  // other, while their 64 glows are drawn at random and differ. The angle is 0.1 radian past a
  // quarter turn.
  for (int i = 0; i < 2; ++i) SpawnKnifeFinisher(p, kKnifeFlurryColour, s, 7.5f * s, -1.670796f);
  PlayKnifeSounds({"sb006", "ef908", "ef909", "ef933", "ef044", "ef703"});
}

void SpawnKnifeFlurryBurst(const D3DXVECTOR3& p, float s) {
  SpawnKnifeRingRounds(p, 2.2f * s, 2.6f * s, 6, 4);
  // No finisher here, so this flurry has no streaks. The bursts use 0.6 of the scale, but the
  // rings above keep all of it.
  for (int i = 0; i < 2; ++i) {
    SpawnSmallGlowBurst(p, 0xC8C86432, 0.6f * s);
    SpawnCircleFlash(p, 0xF0C83232, 0.6f * s, 2, 1.4f, 0.0);
    SpawnHitSparksAround(p, 0xF0C83232, 0.72f * s, 12, 1.0f, 0.8, 0.0);
  }
  PlayKnifeSounds({"sb005", "sb001", "sb006", "ef933", "ef044", "ef703"});
}

void SpawnKnifeFlurryWide(const D3DXVECTOR3& p, float s) {
  SpawnKnifeRingRounds(p, 3.0f * s, 4.6f * s, 4, 2);
  for (int i = 0; i < 2; ++i) SpawnKnifeFinisher(p, kKnifeFlurryColour, s, 7.5f * s, -1.5707964f);
  PlayKnifeSounds({"ef908", "ef909", "ef933", "ef044"});
}

void SpawnKnifeBurstRounds(const D3DXVECTOR3& p, float s) {
  for (int i = 0; i < 3; ++i) {
    // The round's start is added to the rings' own delays and handed to the sounds and the burst,
    // which keeps a round together. The third starts at 0.3 s and its last rings at 0.4 s.
    const double d = 0.15 * i;
    for (const double late : {0.0, 0.05, 0.1}) {
      SpawnBillboardAfter("circle_11", p, 0.4, 2.2f * s, 0x50644BC8, kKnifeLayer, d + late);
    }
    for (const double late : {0.0, 0.08}) {
      SpawnBillboardAfter("circle_04", p, 0.4, 2.6f * s, 0x50FFFFFF, kKnifeLayer, d + late);
    }
    PlayKnifeSounds({"ef909", "ef933", "ef044", "ef703"}, d);
    SpawnKnifeBurst(p, s, d);
  }
}

}  // namespace efEffect
