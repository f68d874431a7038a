/*
 * Builds the burst from model tubes, a droplet spray and wind swirls, all created in one call and
 * started later through their delays. SpawnArcTube sets up one tube, SpawnTubeBurst layers four of
 * them with the particles, and LaunchTubeBurst adds the sound for an immediate start.
 */
#include "effect/library/bursts/tube_burst.h"

#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kSprayLayer = 5;
constexpr double kTubeLifetime = 0.5;

}  // namespace

CEffectModel* SpawnArcTube(const D3DXVECTOR3& position, uint32_t color, float width, float height, float topRadius,
                           int layer, double lifetime, double delay) {
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  desc.colourA = color;
  desc.colourB = color;
  desc.window[2] = 4.0f;  // four repeats around the tube
  desc.window[3] = 1.0f;
  CEffectModel* tube = std::make_unique<CEffectModel>(desc, layer, lifetime).release();
  if (!tube->model.CreateCylinder(12, topRadius, 1.0f)) return tube;
  LoadEffectTexture(&tube->texture, "effect01");
  // Clears the alpha and keeps the colour, so 0xFF5AC8FF becomes 0x005AC8FF. colourB keeps its
  // alpha, which makes the tube fade along its height.
  tube->start.colourA &= 0x00FFFFFFu;
  tube->scaleTrack = {MotionHop3, EaseLinear, {width, height, width}, {}};
  tube->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.9f}};
  tube->cull = layer != 2;
  tube->elapsed = -delay;
  return tube;
}

void SpawnTubeBurst(const D3DXVECTOR3& position, float scale, double delay) {
  // Two shapes, a narrow tall one and a wide low one, each made twice: opaque blue on layer 2 and
  // faint white on layer 5.
  const struct {
    uint32_t color;
    float width, height, top_radius;
    int layer;
  } kTubes[] = {{0xFF5AC8FF, 0.8f * scale, 8.0f * scale, 1.0f, 2},
                {0xFF5AC8FF, scale, 4.0f * scale, 2.0f, 2},
                {0x40FFFFFF, 0.8f * scale, 8.0f * scale, 1.0f, 5},
                {0x40FFFFFF, scale, 4.0f * scale, 2.0f, 5}};
  for (const auto& t : kTubes) SpawnArcTube(position, t.color, t.width, t.height, t.top_radius, t.layer, kTubeLifetime, delay);
  SpawnParticleSpray("ball_03", position, 1.2f * scale, 8.0f * scale, 0.2f * scale, 0x6487CDEB, kSprayLayer, 12, false,
                     delay);
  for (int i = 0; i < 6; ++i) {
    const float z = (0.8f + 0.4f * DrawAmount()) * scale;
    // Even swirls are white and odd ones light blue.
    const uint32_t color = i % 2 != 0 ? 0xA087CDEB : 0xA0FFFFFF;
    CPrimitive* swirl = SpawnWindParticle(position + D3DXVECTOR3(0.0f, 0.1f, 0.0f), color, 0.6, 0.5f * z, 2.0f * z,
                                          kSprayLayer);
    // The swirls start 0.08 s apart. With no delay the first waits 0.25 s and the last, i = 5,
    // waits 0.65 s.
    if (swirl != nullptr) swirl->elapsed = -(0.25 + 0.08 * i + delay);
  }
}

void LaunchTubeBurst(const D3DXVECTOR3& position, float scale) {
  SpawnTubeBurst(position, scale, 0.0);
  PlayEffectSound("ef105", 100);
}

}  // namespace efEffect
