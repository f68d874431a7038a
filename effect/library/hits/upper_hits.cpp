/*
 * Runs the upper hits, timed effects that throw a trail of bombs and a fan of streaks. The
 * constructors launch what happens once: ring, smoke, spark shower and sounds. Update then works
 * out how many ticks of each period fall in the step and launches that many bombs and streaks, so
 * the numbers follow time and not the frame rate. Each bomb is a CTwinkleBom, an effect of its own
 * that flashes first and sparkles later. Update expects elapsed to include dt already, and returns
 * false once its effect is over.
 */
#include "effect/library/hits/upper_hits.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr double kUpperBombPeriod = 0.05;
constexpr double kUpperStreakPeriod = 0.01;
constexpr double kUpperStreaksUntil = 0.25;
constexpr double kUpperBombLifetime = 0.4;
constexpr float kUpperRisingAngle = 0.34906585f;   // 20 degrees
constexpr float kUpperFallingAngle = 2.4434609f;   // 140 degrees
// The widest a streak may stray to either side of the base angle, 36 degrees.
constexpr float kUpperStreakSpread = 0.62831855f;        // pi / 5

// In each set below, sparks repeats the ring colour and streaks the bomb colour, both with the top
// byte zero. Change them in pairs to keep a hit in one tone.
struct upper_hit_colours_t {
  uint32_t ring;
  uint32_t sparks;
  uint32_t bombs;
  uint32_t streaks;
};

constexpr upper_hit_colours_t kUpperHitOrange = {0xC8C86432, 0xC86432, 0x80C84146, 0xC84146};
constexpr upper_hit_colours_t kUpperHitViolet = {0xC8643296, 0x643296, 0x80964B96, 0x964B96};
constexpr upper_hit_colours_t kUpperHit2Orange = {0xC8C86432, 0xC86432, 0x80C84146, 0xC84146};
constexpr upper_hit_colours_t kUpperHit2Blue = {0xC86464C8, 0x6464C8, 0x804641C8, 0x4641C8};

// One streak of an upper hit's fan: its lifetime, speed, spread and side, then the streak.
void SpawnUpperHitStreak(const D3DXVECTOR3& at, uint32_t rgb, float baseAngle, float lengthUnit) {
  const double lifetime = 0.4 + 0.1 * RandomUnit();
  const float v = (1.6f + 0.9999999f * DrawAmount()) * 1.6f;
  // The product of two draws crowds the streaks round the base angle, and the same g shortens
  // those that stray. Two draws of 0.5 give g = 0.25: 9 degrees off the base and 0.9 of the full
  // length.
  const float g = DrawAmount() * DrawAmount();
  const float length = (1.0f - 0.4f * g) * v * lengthUnit;
  const float side = (velkor::random_u32() & 1u) != 0 ? -1.0f : 1.0f;
  SpawnStreakFan(at, rgb, lifetime, length, baseAngle + side * kUpperStreakSpread * g);
}

void PlayUpperHitSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlayEffectSound(name, 100);
}

}  // namespace

// Only stores the settings; the flashes wait for the first Update.
CTwinkleBom::CTwinkleBom(const D3DXVECTOR3& positionIn, float sizeIn, uint32_t colorIn, float spreadIn,
                         double lifetimeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      lifetime(lifetimeIn),
      position(positionIn),
      size(sizeIn),
      color(colorIn),
      spread(spreadIn) {}

bool CTwinkleBom::Update(double dt) {
  if (!started) {
    started = true;
    for (int i = 0; i < 2; ++i) {
      const float rotation = kFullTurn * DrawAmount();
      CBillboard* flash =
          SpawnFlashQuad(WholeTextureDesc(position, size / 2.0f, size / 2.0f, color, rotation), lifetime, "explo_00");
      // A flash that could not be made is skipped, and the other one is still tried.
      if (flash == nullptr) continue;
      SetSizeTrack(*flash, EaseSqrt, size, size);
      SetEnvelope(*flash, 0.2f, 0.7f);
    }
  }
  // With a lifetime of 0.4 s the sparkles begin at 0.24 s, tick every 0.06 s, and the bomb ends at
  // 0.36 s. The factors are floats widened to double, so writing them as plain doubles would shift
  // these limits very slightly.
  if (elapsed >= static_cast<double>(0.6f) * lifetime) {
    const double interval = static_cast<double>(0.15f) * lifetime;
    // A period of 0 or below has no ticks (and would not end the count).
    const uint64_t bursts = interval > 0.0 ? TickCount(elapsed, dt, interval) : 0;
    for (uint64_t b = 0; b < bursts; ++b) {
      for (int i = 0; i < 20; ++i) {
        const D3DXVECTOR3 direction = DrawHitDirection();
        // The square root favours the outer part of the ball: a draw of 0.25 lands at half the
        // spread.
        const float distance = std::sqrt(DrawAmount()) * spread;
        const float half = (0.05f + 0.35f * DrawAmount()) * size;
        SpawnSparkleBall(position, direction, distance, half, color, 0.6 * lifetime);
      }
    }
  }
  return elapsed < static_cast<double>(0.9f) * lifetime;
}

CUpperHitEx::CUpperHitEx(const D3DXVECTOR3& positionIn, float facingIn, float scaleIn, bool risingIn,
                         bool orangeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      facing(facingIn),
      scale(scaleIn),
      rising(risingIn),
      orange(orangeIn) {
  // Read from the members, which are set by now; Update picks its colours by the same flag, so
  // bombs and streaks match the ring.
  const upper_hit_colours_t& colours = orange ? kUpperHitOrange : kUpperHitViolet;
  const float s = scale;
  SpawnBillboardQuickGrow("circle_11", position, 0.7, 3.0f * s, colours.ring, 5);
  if (rising) SpawnShortSmokeEmitter(position + D3DXVECTOR3(0.0f, 0.125f * s, 0.0f), 0xA0F0F0F0, s);
  // A falling hit turns the shower over with -1, and it has no smoke.
  SpawnSparkShower(position, 0.5f * s, 0.25f * s, colours.sparks, rising ? 1.0f : -1.0f,
                   s * facing * (rising ? 0.7f : 1.0f));
  PlayUpperHitSounds({"ef073", "ef060", "ef061", "ef064", "ef933"});
}

bool CUpperHitEx::Update(double dt) {
  // Held by a requester that adds the raw step: while the gate leaves it out, time stands still.
  if (dt != 0.0 && GatedStep(*this, dt) == 0.0) {
    // The requester has already added dt, so it is taken back here. Without this the tick counts
    // and the start of the next step would include time the effect never played.
    elapsed -= dt;
    return true;
  }
  const upper_hit_colours_t& colours = orange ? kUpperHitOrange : kUpperHitViolet;
  const double from = elapsed - dt;
  const float s = scale;
  const float k = rising ? 0.55f : 1.5f;
  const float up = rising ? 1.0f : -1.0f;
  const uint64_t bombs = TickCount(elapsed, dt, kUpperBombPeriod);
  for (uint64_t i = 0; i < bombs; ++i) {
    // bomb_count lasts from one Update to the next. Inside a step only the count changes, so bombs
    // launched together still lie 0.1 apart in t.
    const float t = static_cast<float>(2.0 * (bomb_count * kUpperBombPeriod + from));
    // The square root makes the trail quick at first: at t = 0.25 it has covered half its height
    // but only a quarter of its sideways way. At t = 1 a rising hit is 1.5 s up and 0.55 s ahead,
    // a falling one 1.5 s down and 1.5 s ahead.
    const D3DXVECTOR3 at = position + D3DXVECTOR3(s * facing * k * t, up * 1.5f * s * std::sqrt(t), 0.0f);
    // Shrinks evenly from 0.75 s to 0.35 s along the trail, so it is 0.55 s at t = 0.5.
    const float b = 0.75f * s + (0.35f * s - 0.75f * s) * t;
    std::make_unique<CTwinkleBom>(at, b, colours.bombs, 1.1f * b, kUpperBombLifetime).release();
    // Tested after the launch, so the bomb that reaches the end of the trail still appears.
    // Returning here also drops the streaks of this step.
    if (t >= 1.0f) return false;
    ++bomb_count;
  }
  // Judged by the start of the step, so a long step that begins before 0.25 s still launches the
  // streaks of its whole length.
  if (from < kUpperStreaksUntil) {
    // The facing carries the sign: 20 degrees for 1 becomes -20 for -1.
    const float base = (rising ? kUpperRisingAngle : kUpperFallingAngle) * facing;
    const uint64_t streaks = TickCount(elapsed, dt, kUpperStreakPeriod);
    for (uint64_t i = 0; i < streaks; ++i) SpawnUpperHitStreak(position, colours.streaks, base, 0.35f * s);
  }
  return true;
}

// This form takes no facing and goes straight up; its ring is 10 s where CUpperHitEx uses 3 s.
CUpperHitEx2::CUpperHitEx2(const D3DXVECTOR3& positionIn, float scaleIn, bool blueIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      blue(blueIn) {
  const upper_hit_colours_t& colours = blue ? kUpperHit2Blue : kUpperHit2Orange;
  const float s = scale;
  SpawnBillboardQuickGrow("circle_11", position, 0.7, 10.0f * s, colours.ring, 5);
  SpawnShortSmokeEmitter(position + D3DXVECTOR3(0.0f, s / 3.0f, 0.0f), 0xA0C8C8C8, 2.0f * s);
  SpawnSparkShower(position, s, 0.5f * s, colours.sparks, 1.0f, 0.0f);
  PlayUpperHitSounds({"ef073", "ef060", "ef061", "ef803", "ef064", "ef077"});
}

// There is no gate here, unlike in CUpperHitEx::Update; UpperRingHitArm returns null instead of
// handing this effect to a requester.
bool CUpperHitEx2::Update(double dt) {
  const upper_hit_colours_t& colours = blue ? kUpperHit2Blue : kUpperHit2Orange;
  const double from = elapsed - dt;
  const float s = scale;
  const uint64_t bombs = TickCount(elapsed, dt, kUpperBombPeriod);
  for (uint64_t i = 0; i < bombs; ++i) {
    const float t = static_cast<float>(2.0 * (bomb_count * kUpperBombPeriod + from));
    // The climb is even, without the square root of CUpperHitEx: 1.5 s at t = 0.5 and 3 s at t =
    // 1, while the bombs shrink from 1.5 s to 0.7 s.
    const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, 3.0f * s * t, 0.0f);
    const float b = 1.5f * s + (0.7f * s - 1.5f * s) * t;
    std::make_unique<CTwinkleBom>(at, b, colours.bombs, 1.1f * b, kUpperBombLifetime).release();
    // As in CUpperHitEx, the last bomb is launched before the effect ends.
    if (t >= 1.0f) return false;
    ++bomb_count;
  }
  if (from < kUpperStreaksUntil) {
    const uint64_t streaks = TickCount(elapsed, dt, kUpperStreakPeriod);
    // A base angle of 0 leaves the fan spread evenly to both sides.
    for (uint64_t i = 0; i < streaks; ++i) SpawnUpperHitStreak(position, colours.streaks, 0.0f, 0.7f * s);
  }
  return true;
}

}  // namespace efEffect
