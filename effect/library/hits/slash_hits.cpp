/*
 * Launches slash hits as one-off bursts and keeps nothing afterwards. The two plain launchers
 * differ only in the tilt and the smoke flag they give SpawnSlashHit, which lays the rings and
 * scatters the streaks. The thunder hit first builds its flash and bolts, held back by the
 * requested delay, and then runs the ordinary slash hit on the same request, so that part starts
 * at once.
 */
#include "effect/library/hits/slash_hits.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/lightning/lightning_run.h"
#include "effect/model/effect_model.h"
#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

constexpr float kSlashTilt = 0.43633231f;       // 25 degrees
// The ordinary tilt plus a quarter turn, in radians like it.
constexpr float kSteepSlashTilt = 2.0071287f;   // 115 degrees

// Rings, streaks and sounds; the smoke between the rings and the streaks when asked.
void SpawnSlashHit(const SEffectRequest& request, float tilt, bool smoke) {
  const float s = request.scale;
  // Used as a signed facing: 1 and -1 put the streaks on opposite sides and mirror their tilt,
  // while 0 leaves them centred and untilted.
  const float f = request.direction.x;
  const D3DXVECTOR3 raised = request.position + D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  SpawnCylinderWave(raised, 0x506464C8, 3.0f * s, 0x64C85032, 1.0f, 0.4);
  if (CEffectModel* second = SpawnCylinderWave(raised, 0x506464C8, 3.0f * s, 0x64C85032, 1.0f, 0.4)) {
    // A negative clock holds the second ring back 0.07 s behind its twin.
    second->elapsed = -0.07;
  }
  if (smoke) {
    SpawnShortSmokeEmitter(request.position + D3DXVECTOR3(0.0f, 0.3f + 0.125f * s, 0.0f), 0xA0F0F0F0, 0.8f * s);
  }
  const float rho = f * tilt;
  for (int i = 0; i < 12; ++i) {
    const double lifetime = 0.4 + 0.1 * RandomUnit();
    const float v = (1.6f + 0.9999999f * DrawAmount()) * 1.6f;
    const float length = (1.0f - 0.4f * rho) * v * 0.35f * s;
    const float a = kFullTurn * DrawBelowOne();
    const float d = 3.0f * DrawAmount();
    // The streaks start on a flat disc whose centre lies 1.5 units ahead along x. These distances
    // are plain world units and do not grow with the request's scale, unlike the streak length.
    const D3DXVECTOR3 at = raised + D3DXVECTOR3(1.5f * f + d * std::cos(a), 0.0f, d * std::sin(a));
    CBillboard* streak = SpawnStreakFan(at, 0xFFFFFF, lifetime, length, rho);
    // Drawn even if the streak could not be made, which keeps the sequence of random numbers the
    // same.
    const double delay = 0.2 * RandomUnit();
    if (streak != nullptr) DelayParticle(*streak, delay);
  }
  PlayEffectSound("ef061", 100);
  PlayEffectSound("ef933", 100);
}

}  // namespace

void LaunchSlashHit(const SEffectRequest& request) { SpawnSlashHit(request, kSlashTilt, true); }

void LaunchSlashHitSteep(const SEffectRequest& request) { SpawnSlashHit(request, kSteepSlashTilt, false); }

void LaunchThunderUpperHit(const SEffectRequest& request) {
  const float s = request.scale;
  const float h = s / 2.0f;
  // Flash and bolts share this foot, moved by the scale along the facing and by one unit towards
  // -z. The closing slash hit uses the request's own position instead.
  const D3DXVECTOR3 base = request.position + D3DXVECTOR3(s * request.direction.x, 0.0f, -1.0f);
  const float height = request.param1.AsFloat();
  const double delay = request.param2.AsFloat();
  SpawnShineFlash(base, 0xC86432, 3.0f * h, 0xC83232, 0.5, delay);
  for (int i = 1; i <= 4; ++i) {
    const float beta = static_cast<float>(i) * D3DX_PI / 8.0f;
    for (const float side : {-1.0f, 1.0f}) {
      const float reach = 4.0f + 2.0f * DrawAmount();
      // Eight bolts fan out, four to a side, at 22.5, 45, 67.5 and 90 degrees from the vertical.
      // The extra 0.7 lifts them all: the widest points along (±1, 0.7) rather than flat. The
      // vector is not of unit length, so reach is a factor and not the exact distance.
      const D3DXVECTOR3 way(side * std::sin(beta), std::cos(beta) + 0.7f, 0.0f);
      auto* bolt = new CLightningRun("thunder_04", base, base + (reach / 2.0f) * way, base + reach * way, 0.2f * h,
                                     0.8f * h, velkor::truncate_to_int32(3.0f * h), 0.3, 0.7f * h);
      bolt->depthTest = false;
      bolt->elapsed = -delay;
    }
  }
  for (int k = 0; k < 3; ++k) {
    // The three upright bolts share one path, and their last three arguments follow the height: 10
    // gives 5, 0.2 and 1.
    auto* bolt = new CLightningRun("thunder_04", base, base + D3DXVECTOR3(0.0f, height / 2.0f, 0.0f),
                                   base + D3DXVECTOR3(0.0f, height, 0.0f), (k == 0 ? 0.35f : 0.15f) * h, 0.9f * h,
                                   velkor::truncate_to_int32(height) / 2, 0.02 * height, height / 10.0f);
    bolt->elapsed = -delay;
  }
  PlayEffectSound("ef153", 100);
  PlayEffectSound("ef931", 100);
  LaunchSlashHit(request);
}

}  // namespace efEffect
