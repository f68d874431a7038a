/*
 * Spreads a number of knife slashes over time, either crossing at one point or scattered on a
 * circle around it. The arms read a count and an interval from the request or fix them, and the
 * launchers replace unusable values with defaults. Each slash then goes through SpawnSeriesSlash,
 * which starts its flashes, sparks, streak effect and sound with one common delay. The whole
 * series is queued in a single call, so nothing has to stay alive to time it.
 */
#include "effect/library/character_skills/knife_slash_series.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {
namespace {

constexpr uint32_t kSlashBlue = 0xA06464C8;
// Limits what a request can ask for, as each slash registers several effects at once. Counts
// passed straight to the launchers are not limited by it.
constexpr int kMostSlashes = 256;

struct knife_slash_t {
  D3DXVECTOR3 at;
  float scale;
  uint32_t flash, streak;
  double delay;
  bool rings;
};

// `rotation` is asked for after the flashes, bursts and rings have drawn their values.
template <class Rotation>
void SpawnSeriesSlash(const knife_slash_t& slash, Rotation rotation) {
  const float s = slash.scale;
  for (const double late : {0.0, 0.05})
    SpawnBillboardAfter("hit1", slash.at, 0.2, 2.0f * s, slash.flash, 5, slash.delay + late);
  SpawnHitSparkBurst(slash.at, 0xC8C86432, 0.1f, s, 1.0, slash.delay);
  if (slash.rings) SpawnHitSparksAround(slash.at, slash.streak, 0.8f * s, 16, 0.7f, 0.8, slash.delay);
  auto* streak = new CKnifeSkill(slash.at, 7.5f * s, slash.streak, rotation(), 0.7f);
  // The CKnifeSkill constructor takes no delay, so the wait is set here as a negative elapsed, in
  // step with the flashes and the sound.
  streak->elapsed = -slash.delay;
  PlayEffectSound("ef908", 100, slash.delay);
}

int CountOr(int count, int fallback) { return count > 0 ? count : fallback; }

// A non-finite interval would hold the slashes back for ever.
double IntervalOr(double interval, double fallback) {
  // NaN fails the first comparison and takes the fallback, as do 0 and negative values.
  return interval > 0.0 && std::isfinite(interval) ? interval : fallback;
}

}  // namespace

int SlashCountFromRequest(float value) {
  // Written as a negation so that NaN is caught too. The 0 returned makes the launchers use their
  // default count.
  if (!(value >= 1.0f)) return 0;
  const double whole = std::trunc(static_cast<double>(value));
  // The limit is tested before the cast, because converting a value out of the integer's range is
  // undefined. So 2.9 gives 2, while 300 and infinity give 256.
  return whole >= kMostSlashes ? kMostSlashes : static_cast<int>(static_cast<int64_t>(whole));
}

void SpawnKnifeSlashSeries(const D3DXVECTOR3& position, int count, float scale, double interval) {
  const int n = CountOr(count, 2);
  const double t = IntervalOr(interval, 0.2);
  for (int i = 0; i < n; ++i) {
    // Quarter turns from 45 degrees: the first two slashes form an X, and the third lies along the
    // first again.
    const float rotation = D3DX_PI / 4.0f + static_cast<float>(i) * D3DX_PI / 2.0f;
    SpawnSeriesSlash({position, scale, kSlashBlue, 0x786464C8, i * t, false}, [rotation] { return rotation; });
  }
}

void SpawnKnifeSlashScatter(const D3DXVECTOR3& position, int count, float scale, bool rings, uint32_t colour,
                            double interval) {
  // Three quarters of the alpha: 0xA0 is 160 and gives 120, so kSlashBlue makes streaks of
  // 0x786464C8, the colour the series above uses.
  const uint32_t alpha = (colour >> 24) * 3 / 4;
  const uint32_t streak = (colour & 0x00FFFFFFu) | alpha << 24;
  // Count and interval are used as they come: a count of 0 or less makes no slash. The slow and
  // fast forms put in their defaults before calling.
  for (int i = 0; i < count; ++i) {
    const float theta = kFullTurn * DrawAmount();
    // The points lie on a circle, not inside it. At scale 8 its radius is 11.2 and it is raised by
    // 5.6.
    const D3DXVECTOR3 at =
        position + D3DXVECTOR3(1.4f * scale * std::cos(theta), 0.7f * scale, 1.4f * scale * std::sin(theta));
    SpawnSeriesSlash({at, scale, colour, streak, i * interval, rings}, [] { return kFullTurn * DrawAmount(); });
  }
}

void SpawnKnifeSlashScatterQuick(const D3DXVECTOR3& position, float scale) {
  // The same values the fast form falls back to: 16 slashes 0.03 s apart, the last at 0.45 s.
  SpawnKnifeSlashScatter(position, 16, scale, false, kSlashBlue, 0.03);
}

void SpawnKnifeSlashScatterSlow(const D3DXVECTOR3& position, int count, float scale, double interval) {
  // With both defaults the sixth and last slash comes at 0.3 s.
  SpawnKnifeSlashScatter(position, CountOr(count, 6), scale, false, kSlashBlue, IntervalOr(interval, 0.06));
}

void SpawnKnifeSlashScatterFast(const D3DXVECTOR3& position, int count, float scale, double interval) {
  SpawnKnifeSlashScatter(position, CountOr(count, 16), scale, false, kSlashBlue, IntervalOr(interval, 0.03));
}

namespace {

int RequestCount(const SEffectRequest& request) { return SlashCountFromRequest(request.param1.AsFloat()); }
double RequestInterval(const SEffectRequest& request) { return request.param2.AsFloat(); }

CEffect* SlashSeriesArm(const SEffectRequest& request) {
  SpawnKnifeSlashSeries(request.position, RequestCount(request), request.scale, RequestInterval(request));
  return nullptr;
}

CEffect* QuickScatterArm(const SEffectRequest& request) {
  SpawnKnifeSlashScatterQuick(request.position, request.scale);
  return nullptr;
}

CEffect* SlowScatterArm(const SEffectRequest& request) {
  SpawnKnifeSlashScatterSlow(request.position, RequestCount(request), request.scale, RequestInterval(request));
  return nullptr;
}

CEffect* FastScatterArm(const SEffectRequest& request) {
  SpawnKnifeSlashScatterFast(request.position, RequestCount(request), request.scale, RequestInterval(request));
  return nullptr;
}

CEffect* WideScatterArm(const SEffectRequest& request) {
  // Only the position is taken from the request; the scale is fixed at 8.
  SpawnKnifeSlashScatter(request.position, 16, 8.0f, false, kSlashBlue, 0.03);
  return nullptr;
}

CEffect* RingedScatterArm(const SEffectRequest& request) {
  // The one arm that turns on the extra sparks around each slash. Its last slash comes at 0.69 s.
  SpawnKnifeSlashScatter(request.position, 24, 8.0f, true, kSlashBlue, 0.03);
  return nullptr;
}

constexpr library_arm_t kKnifeSlashSeriesArms[] = {
    {66, WideScatterArm},  {207, QuickScatterArm}, {228, SlashSeriesArm}, {229, SlowScatterArm},
    {230, FastScatterArm}, {246, SlowScatterArm},  {378, FastScatterArm}, {389, RingedScatterArm},
};

}  // namespace

bool RegisterKnifeSlashSeriesArms(CEffectArmTable& arms) { return RegisterArmList(arms, kKnifeSlashSeriesArms); }

}  // namespace efEffect
