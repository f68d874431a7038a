/*
 * Spawns the particles an arrow throws off in flight and on landing. The streak and the ring work
 * in the arrow's own frame, with up turned onto the flight direction, and return their effect so
 * that a caller can adjust it. The ember burst works in world space and returns nothing. Each
 * particle gets its tracks once, when it is made, and needs no further calls from here.
 */
#include "effect/library/arrows/arrow_sparks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kArrowSparkLayer = 5;

// Transforms as a direction, so any translation in the matrix is ignored and the caller adds the
// position itself.
D3DXVECTOR3 Turned(const D3DXMATRIX& turn, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &turn);
  return out;
}

}  // namespace

CPrimitive* SpawnArrowStreak(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const float_color_t& colour,
                             float spread, float size) {
  const double lifetime = (0.4 + 0.2 * RandomUnit()) * 0.35;
  const float halfWidth = (0.02f + 0.04f * DrawAmount()) * size;
  const float halfHeight = (0.8f + 0.8f * DrawAmount()) * size;
  // The start radius is 0.7 to 0.9 of `spread`, so streaks leave the flight line itself clear.
  const float rho = (0.7f + 0.2f * DrawAmount()) * spread;
  const D3DXMATRIX turn = TurnUpOnto(direction);
  const float theta = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 from =
      position + Turned(turn, D3DXVECTOR3(rho * std::cos(theta), 0.0f, rho * std::sin(theta)));
  const float alpha = 0.6f + 0.4f * DrawAmount();
  const uint32_t argb = PackColor({colour[0], colour[1], colour[2], alpha});
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(from, halfWidth, halfHeight, argb, 0.0f),
                                           kArrowSparkLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime);
  CPrimitive* streak = RegisterWithTexture(std::move(made), "effect06");
  if (streak == nullptr) return nullptr;
  const float fall = (DrawAmount() + 2.0f) * size;
  // Reusing theta and rho keeps the streak in one plane through the flight line: with rho 0.8 it
  // moves out to radius 1.0. The negative y, turned onto the flight, puts the end 2 to 3 x size
  // behind the arrow.
  const D3DXVECTOR3 to =
      position + Turned(turn, D3DXVECTOR3(1.25f * rho * std::cos(theta), -fall, 1.25f * rho * std::sin(theta)));
  streak->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  SetEnvelope(*streak, 0.2f, 0.8f);
  const D3DXVECTOR3 flight = to - from;
  // The long side must follow the real line of travel, which slants outwards, so the axis comes
  // from the two end points and not from `direction`.
  D3DXVec3Normalize(&streak->axis, &flight);
  streak->alignToAxis = true;
  streak->faceCameraAroundAxis = true;
  return streak;
}

CEffectModel* SpawnArrowRing(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const float_color_t& colour,
                             float size) {
  const float theta = kFullTurn * DrawAmount();
  const uint32_t argb = PackColor(colour);
  SEffectModelDesc desc;
  desc.position = position;
  // The tube starts with no width at full height; the scale track below opens it to half of `size`
  // across and three times `size` along the flight.
  desc.scale = D3DXVECTOR3(0.0f, size, 0.0f);
  desc.angle = theta;
  desc.colourA = argb;
  desc.colourB = argb;
  const float window[4] = {0.0f, 0.98f, 3.0f, 0.0f};
  std::copy(std::begin(window), std::end(window), desc.window);
  auto ring = std::make_unique<CEffectModel>(desc, kArrowSparkLayer, 0.225);
  // Checked while the unique_ptr still owns the ring, so a failed mesh frees it on return.
  if (!ring->model.CreateCylinder(20, 1.0f, 0.9f)) return nullptr;
  CEffectModel* made = ring.release();  // the effect list owns it from here
  LoadEffectTexture(&made->texture, "effect09");
  made->scaleTrack = {MotionLerp3, EaseSqrt, {0.5f * size, 3.0f * size, 0.5f * size}, {}};
  made->alphaTrack = {MotionEnvelope1, EaseLinear, {0.35f}, {0.4f}};
  made->model.SetColorGradient({1.0f, 1.0f, 1.0f, 0.0f}, {30.0f / 255.0f, 145.0f / 255.0f, 1.0f, 0.0f}, EaseLinear);
  // These replace the alpha packed from `colour`, so only the RGB of the caller's colour counts.
  made->start.colourA = WithAlpha(made->start.colourA, 150);
  made->start.colourB = WithAlpha(made->start.colourB, 100);
  made->upAligned = true;
  made->axis = direction;
  return made;
}

void SpawnEmberBurst(const D3DXVECTOR3& position, uint32_t colour, float scale) {
  for (int i = 0; i < 24; ++i) {
    const double lifetime = 0.3 + 0.2 * DrawAmount();
    // Ember size is independent of `scale`, which affects only how far embers travel and the
    // light.
    const float half = (0.3f + 0.4f * DrawAmount()) * 0.7f;
    const uint32_t alpha = velkor::random_u32() % 127u + 128u;
    const float k = (0.6f + 0.6f * DrawAmount()) * scale;
    const float yaw = kFullTurn * DrawBelowOne();
    const float pitch = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 v = DirectionFromAngles(yaw, pitch);
    auto made = std::make_unique<CBillboard>(
        WholeTextureDesc(position, half, half, WithAlpha(colour, static_cast<uint8_t>(alpha)), 0.0f), kArrowSparkLayer,
        lifetime);
    CBillboard* ember = RegisterWithTexture(std::move(made), "ball_03");
    if (ember == nullptr) continue;
    // The fabs turns downward directions up, so no ember ends below the burst point. The column is
    // five times as tall as it is wide for equal components: with scale 4, k is at most 4.8,
    // giving factors of 14.4 up and 2.88 sideways.
    const D3DXVECTOR3 to = position + D3DXVECTOR3(0.6f * k * v.x, std::fabs(3.0f * k * v.y), 0.6f * k * v.z);
    ember->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
    SetEnvelope(*ember, 0.2f, 0.8f);
    // Clears only the alpha byte of the colour currently held; the RGB stays.
    ember->color &= 0x00FFFFFFu;
    ember->depthTest = false;
  }
  const float_color_t light = UnpackColor(colour);
  // One light for the whole burst, made even if embers were refused.
  SpawnAutoLight(position, light.data(), 3.0f * scale, 0.05, 0.3, 0.2);
}

}  // namespace efEffect
