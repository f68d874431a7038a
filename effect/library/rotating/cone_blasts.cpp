/*
 * Builds the orange cones and arranges them into two attacks. SpawnOrangeCone turns a start pose,
 * an end pose and a delay into one model with alpha, position and scale tracks. The blast and the
 * wave call it in a loop with growing delays, so their cones follow one another along the same
 * direction.
 */
#include "effect/library/rotating/cone_blasts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/effect_sound.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kConeLayer = 5;
constexpr uint32_t kConeColour = 0xFFFF6446;
constexpr float_color_t kConeTop = {1.0f, 230.0f / 255.0f, 180.0f / 255.0f, 0.0f};
constexpr float_color_t kConeBottom = {200.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 0.0f};

}  // namespace

CEffectModel* SpawnOrangeCone(const orange_cone_t& cone) {
  SEffectModelDesc desc;
  desc.position = cone.from;
  desc.scale = cone.fromScale;
  desc.angle = 0.0f;
  desc.colourA = desc.colourB = kConeColour;
  const float window[4] = {0.0f, 0.0f, 3.0f, 1.0f};
  std::copy(window, window + 4, desc.window);
  auto model = std::make_unique<CEffectModel>(desc, kConeLayer, cone.lifetime);
  // The model is still held by the unique_ptr here, so this early return destroys it.
  if (!model->model.CreateCylinder(32, 1.2f, cone.bottomRadius)) return nullptr;
  LoadEffectTexture(&model->texture, "effect06");
  model->model.SetColorGradient(kConeTop, kConeBottom, EaseLinear);
  // Replaces the opaque alpha of kConeColour with 0 for colour A and 150 of 255 for colour B.
  model->start.colourA = WithAlpha(model->start.colourA, 0);
  model->start.colourB = WithAlpha(model->start.colourB, 150);
  model->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.7f}};
  model->positionTrack = {MotionLerp3, EaseSqrt, {cone.to.x, cone.to.y, cone.to.z}, {}};
  model->scaleTrack = {MotionLerp3, EaseSqrt, {cone.toScale.x, cone.toScale.y, cone.toScale.z}, {}};
  model->upAligned = true;
  model->axis = cone.axis;
  // A negative elapsed time holds the cone back: a delay of 0.1 starts it at -0.1 s.
  if (cone.delay != 0.0) model->elapsed = -cone.delay;
  return model.release();
}

void SpawnConeBlast(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, double delay) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &direction);
  for (int i = 0; i < 2; ++i) {
    // The width closes from 4.5 to 0 while the length grows from 7.5 to 30, which makes the spike.
    // With a delay of 0.05 the two cones start at 0.05 and 0.15 s. Normalising first makes the
    // distances independent of the direction's length.
    SpawnOrangeCone({position + 7.5f * n, D3DXVECTOR3(4.5f, -7.5f, 4.5f), position + 30.0f * n,
                     D3DXVECTOR3(0.0f, -30.0f, 0.0f), n, 0.25, 0.0f, 0.1 * i + delay});
  }
  PlayEffectSound("ef044", 100, delay);
}

void SpawnConeWaveHit(const D3DXVECTOR3& position, float yaw) {
  for (const char* sound : {"ef073", "ef810", "ef703"}) PlayEffectSound(sound, 100);
  const D3DXVECTOR3 d(std::sin(yaw), 0.0f, std::cos(yaw));
  for (int i = 0; i < 4; ++i) {
    // The reverse of the blast: each cone starts with no width and a length of 24, then widens to
    // 3.6 and shortens to 6. The last one starts at 0.24 s.
    SpawnOrangeCone({position + 6.0f * d, D3DXVECTOR3(0.0f, -24.0f, 0.0f), position + 18.0f * d,
                     D3DXVECTOR3(3.6f, -6.0f, 3.6f), d, 0.3, 0.0f, 0.08 * i});
  }
  PlayEffectSound("ef044", 100);
  std::make_unique<CRotateHit>(position, 0xC8C83232, 0.3, 12.0f).release();
}

}  // namespace efEffect
