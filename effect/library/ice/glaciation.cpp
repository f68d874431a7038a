/*
 * Grows a dome of crystals one by one from a fixed table of directions and makes them break at the
 * same moment. The controller keeps no pointer to a crystal: it gives each one the time left until
 * the duration as its life, along with a callback that shatters it, so the common end comes from
 * arithmetic and not from a signal. Its own updates add swirls, count crystals and sound the
 * break, and it then stays alive for a while, holding its textures. The stand-alone crystal uses
 * the same growing step without a controller.
 */
#include "effect/library/ice/glaciation.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/carrier_steps.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/ice/ice_model.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr double kWindPeriod = 0.1;
constexpr double kWindUntil = 0.6;
constexpr double kCrystalPeriod = 0.01;
// Time the controller outlives the break; its destructor gives up the held textures, so this keeps
// them held while the debris flies.
constexpr double kAfterShatter = 1.9;
constexpr uint32_t kGlaciationSwirl = 0xC8FFFFFF;

void GlaciationSwirls(const D3DXVECTOR3& at, double life, float b) {
  SpawnWindParticle(at, kGlaciationSwirl, life, 0.4f * b, b, 2);
  SpawnWindParticle(at, kGlaciationSwirl, life, 0.2f * b, 0.7f * b, 2);
}

CEffectModel* GrowCrystal(const D3DXVECTOR3& at, double life, float w, float s, const D3DXVECTOR3& axis, float h) {
  // The count is worked out now and captured by value, because the callback runs at the crystal's
  // end, long after this call has returned.
  const uint32_t shards = ShardCountOf(17.0f * s);
  CEffectModel* crystal =
      MakeIceCrystal(IceCrystalDesc(at, D3DXVECTOR3(w, 0.0f, w), 2.0f), life, DrawCrystalSlices(), 2, -240,
                     [shards](CEffectModel& model) { return ShatterIceCrystal(model, shards); });
  if (crystal == nullptr) return nullptr;
  // Drawn on its own line because C++ does not fix the order of two draws inside one argument
  // list.
  const float u = DrawAmount();
  SetIceWindowDrift(*crystal, u, DrawAmount());
  crystal->axis = axis;
  crystal->upAligned = true;
  // Width and depth already start at w, so only the height moves, from 0 to h.
  crystal->scaleTrack = {MotionLerp3, EaseQuickRise, {w, h, w}, {}};
  return crystal;
}

}  // namespace

// At t = 0.0375 the root of 0.25 gives half the height. A crystal living 1.3 s is full after about
// 0.2 s. A negative t would give NaN.
float EaseQuickRise(double t) { return t < 0.15 ? static_cast<float>(std::sqrt(t / 0.15)) : 1.0f; }

// Built on the first call and valid until the program ends. The upright one plus rings of 3, 6, 9
// and 6 make 25, which must match kCrystalCount, as the filling does not check the table's bounds.
const D3DXVECTOR3* GlaciationDirections() {
  static const auto* const directions = [] {
    static D3DXVECTOR3 table[CGlaciation::kCrystalCount];
    int n = 0;
    table[n++] = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    const struct {
      int count;
      double yaw0;
      double pitch;
    } rings[] = {{3, 0.0, 3.0 * D3DX_PI / 8.0}, {6, D3DX_PI / 3.0, D3DX_PI / 4.0}, {9, D3DX_PI / 6.0, D3DX_PI / 8.0}, {6, D3DX_PI / 9.0, 0.0}};
    for (const auto& ring : rings) {
      for (int k = 0; k < ring.count; ++k) {
        table[n++] = DirectionFromAngles(ring.yaw0 + 2.0 * D3DX_PI * k / ring.count, ring.pitch);
      }
    }
    return table;
  }();
  return directions;
}

CGlaciation::CGlaciation(const D3DXVECTOR3& positionIn, double durationIn, double delay, float scaleIn)
    : CEffect(kIceLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      position(positionIn),
      scale(scaleIn) {
  // From scale 1 up the rectangle is a fixed 100 by 100 half size; below that the carrier grows
  // with the crystals to 12 * scale.
  if (scale >= 1.0f) {
    carrier = std::make_unique<CBillboard>(WholeTextureDesc(position, 100.0f, 100.0f, 0xFFFFFFFF, 0.0f), kIceLayer,
                                           duration);
  } else {
    SBillboardDesc desc = WholeTextureDesc(position, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f);
    desc.pivotY = 1.0f;
    carrier = std::make_unique<CBillboard>(desc, kIceLayer, duration);
    carrier->sizeTrack = {MotionLerp2, EaseQuickRise, {12.0f * scale, 12.0f * scale}, {}};
  }
  GlaciationDirections();
  HoldEffectTexture(held, "ice_00");
  HoldEffectTexture(held, "cross_00");
  HoldEffectTexture(held, "wind_00");
  PlayEffectSound("ef376", 100, delay);
  PlayEffectSound("ef051", 100, delay);
  elapsed = -delay;
}

CGlaciation::~CGlaciation() { DestroyEffectResources(held); }

bool CGlaciation::Update(double dt) {
  if (carrier == nullptr) return false;
  const double step = GatedStep(*this, dt);
  // The carrier is stepped by hand, and its result is ignored, because the controller has to go on
  // after the crystals are gone.
  carrier->elapsed += step;
  carrier->Update(step);
  if (elapsed - step < kWindUntil) {
    for (uint64_t tick = TickCount(elapsed, step, kWindPeriod); tick > 0; --tick) {
      const double life = 0.7 + 0.2 * DrawAmount();
      const float b = 23.8f * scale * (0.8f + 0.4f * DrawAmount());
      GlaciationSwirls(position, life, b);
    }
  }
  for (uint64_t tick = TickCount(elapsed, step, kCrystalPeriod); tick > 0 && crystal_count < kCrystalCount; --tick) {
    Crystal();
  }
  // Holds for the one step that crosses the duration, so the sounds play once: with 1.3, a step
  // from 1.29 to 1.31 passes and the next does not.
  if (crystal_count == kCrystalCount && elapsed >= duration && duration > elapsed - step) {
    for (const char* sound : {"ef095", "ef376", "ef806", "ef803"}) PlayEffectSound(sound, 100);
  }
  return elapsed < duration + kAfterShatter;
}

void CGlaciation::Crystal() {
  // A crystal made at 0.1 s of 1.3 s lives 1.2 s, one made at 0.2 s lives 1.1 s, so both break at
  // 1.3 s.
  const double life = duration - elapsed;
  const D3DXVECTOR3 d = GlaciationDirections()[crystal_count];
  const float w = 3.0f * scale * (0.8f + 0.4f * DrawAmount());
  // The arcsine recovers the pitch: a level crystal gets 12 * scale, one at 45 degrees 18 * scale
  // and the upright one 24 * scale.
  const float h = 12.0f * scale * (1.0f + std::asin(d.y) / (D3DX_PI / 2.0f));
  if (GrowCrystal(position, life, w, scale, d, h) != nullptr) {
    for (int i = 0; i < 2; ++i) {
      SpawnIceGlow(position + std::sqrt(DrawBelowOne()) * h * d, 0.8f * w, i == 1 ? 0xA06464C8 : 0xA0643296, life);
    }
  }
  const double sparkleLife = 1.5 + 0.7 * DrawAmount();
  const float pitch = kFullTurn * DrawBelowOne();
  const float yaw = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 v = DirectionFromAngles(yaw, pitch);
  const float k = 1.0f + 0.5f * DrawAmount();
  const float r = std::sqrt(DrawBelowOne()) * 8.5f * scale * k;
  const float halfSize = (2.0f + 2.0f * DrawAmount()) * scale;
  SpawnCrossSparkle(position + D3DXVECTOR3(0.0f, 8.5f * scale, 0.0f) + r * v, kIceSparkleColour, sparkleLife, halfSize,
                    D3DX_PI / 4.0f, 0.0);
  // Counts even when the mesh failed, so the dome still completes and the break sounds, which wait
  // for the full count, are not lost.
  ++crystal_count;
}

void CGlaciation::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr && elapsed < duration) AppendCarrierRect(*carrier, 1.0f, 1.0f, rects);
}

bool ShatterIceCrystal(CEffectModel& crystal, uint32_t shardCount) {
  // Comes before the test for zero, so a crystal without shards still breaks into triangles and
  // merely lacks the streaks.
  ShatterIceMesh(crystal);
  if (shardCount == 0) return false;
  const float n = static_cast<float>(shardCount);
  const D3DXVECTOR3 from = crystal.position;
  for (int i = 0; i < 2; ++i) {
    const double life = 0.7 + 0.4 * DrawAmount();
    const float halfSize = 0.6f + 0.6f * DrawAmount();
    const float reach = (0.7f + 0.6f * DrawAmount()) * n;
    const uint32_t alphaByte = velkor::random_u32() % 100 + 80;
    const float pitch = kFullTurn * DrawBelowOne();
    const float yaw = kFullTurn * DrawBelowOne();
    SpawnShatterStreak(from, halfSize, from + reach * DirectionFromAngles(yaw, pitch), alphaByte, life);
  }
  return false;
}

CGlaciation* LaunchGlaciation(const SEffectRequest& request) {
  return new CGlaciation(request.position - D3DXVECTOR3(0.0f, 0.0f, 1.0f), 1.3, 0.0, request.scale);
}

CEffectModel* SpawnGlaciationCrystal(const D3DXVECTOR3& position, const D3DXVECTOR3& tilt, float size) {
  const float w = 4.0f * size;
  const float h = 24.0f * size;
  D3DXVECTOR3 axis;
  const D3DXVECTOR3 raised = tilt + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  // A tilt of 0.3 in x leans the crystal about 17 degrees. A tilt of exactly (0, -1, 0) would
  // cancel the upright and leave no direction.
  D3DXVec3Normalize(&axis, &raised);
  CEffectModel* crystal = GrowCrystal(position, 0.8, w, size, axis, h);
  for (int i = 0; i < 2; ++i) {
    const double life = 0.7 + 0.2 * RandomUnit();
    GlaciationSwirls(position, life, (0.8f + 0.4f * DrawAmount()) * 7.0f * size);
  }
  SpawnIceGlow(position, 1.2f * w, 0x406464C8, 0.8);
  for (int i = 0; i < 2; ++i) {
    const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, DrawBelowOne() * h, 0.0f);
    SpawnIceGlow(at, 0.8f * w, i == 1 ? 0xA03232C8 : 0xA0643296, 0.8);
  }
  const double sparkleLife = 1.5 + 0.7 * RandomUnit();
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, DrawBelowOne() * h, 0.0f);
  SpawnCrossSparkle(at, kIceSparkleColour, sparkleLife, (4.0f + 4.0f * DrawAmount()) * size, D3DX_PI / 4.0f, 0.0);
  PlayEffectSound("ef376", 100);
  PlayEffectSound("ef051", 100);
  // The delay matches the crystal's life of 0.8 s, so these two sounds fall on its break.
  PlayEffectSound("ef095", 100, 0.8);
  PlayEffectSound("ef376", 100, 0.8);
  return crystal;
}

}  // namespace efEffect
