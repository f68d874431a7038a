/*
 * Provides the pieces the ice effects share: model description, mesh with texture and fade,
 * texture drift, glows, streaks and the final break-up. A caller makes the description, hands it
 * to MakeIceCrystal and then sets motion tracks on the pointer it gets back, after a null check.
 * ShatterIceMesh reads the crystal's state at that moment, so the fragments continue what was last
 * shown.
 */
#include "effect/library/ice/ice_model.h"

#include <memory>
#include <string>
#include <utility>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/math/rounding.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr float kShardSpeed = 13.0f;
constexpr double kShardLife = 1.0;

// The texture's file name without folder and extension; empty without one.
std::string TextureStem(const D3DTexture* texture) {
  if (texture == nullptr || !texture->fileName) return {};
  const std::string& path = *texture->fileName;
  const size_t slash = path.find_last_of("\\/");
  std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
  // The dot is sought after the folder is gone, so a dot in a folder name cannot cut the path:
  // a.b/ice_00.dds gives ice_00.
  const size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos) stem.resize(dot);
  return stem;
}

}  // namespace

float EaseOne(double) { return 1.0f; }

uint32_t ShardCountOf(float value) { return static_cast<uint32_t>(velkor::truncate_to_int32(value)); }

uint32_t DrawCrystalSlices() { return 3 + (velkor::random_u32() & 1u); }

SEffectModelDesc IceCrystalDesc(const D3DXVECTOR3& position, const D3DXVECTOR3& scale, float windowRight) {
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = scale;
  desc.angle = 0.0f;
  desc.colourA = kIceColour;
  desc.colourB = kIceColour;
  desc.window[0] = 0.0f;
  desc.window[1] = 0.0f;
  desc.window[2] = windowRight;
  desc.window[3] = 3.0f;
  return desc;
}

CEffectModel* MakeIceCrystal(const SEffectModelDesc& desc, double lifetime, uint32_t slices, uint32_t rows,
                             int bottomAlpha, std::function<bool(CEffectModel&)> onFinish) {
  auto crystal = std::make_unique<CEffectModel>(desc, kIceLayer, lifetime);
  if (!crystal->model.CreateSphere(slices, rows, 0.0f, D3DX_PI)) return nullptr;
  LoadEffectTexture(&crystal->texture, "ice_00");
  crystal->onFinish = std::move(onFinish);
  // With -240 the linear fall from 255 crosses zero at 255 / 495, about 0.52 of the way down, so
  // the lower half has next to no opacity; with 255 there is no fade.
  crystal->model.SetAlphaGradient(255, bottomAlpha, EaseLinear);
  crystal->alphaTrack = {MotionLerp1, EaseOne, {1.0f}, {}};
  // Released last: until here an early return or an exception deletes the half-built model.
  return crystal.release();
}

void SetIceWindowDrift(CEffectModel& crystal, float u, float v) {
  // Right 2 and bottom 3 equal the start window of a description made with windowRight 2, so just
  // the left and top edges move.
  crystal.windowTrack = {MotionLerp4, EaseLinear, {0.1f * u, 0.1f + 0.2f * v, 2.0f, 3.0f}, {}};
}

CBillboard* SpawnIceGlow(const D3DXVECTOR3& position, float halfSize, uint32_t colour, double lifetime) {
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(position, halfSize, halfSize, colour, 0.0f), kIceLayer,
                                           lifetime);
  CBillboard* glow = RegisterWithTexture(std::move(made), "ball_02");
  if (glow == nullptr) return nullptr;
  glow->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.9f}};
  glow->depthTest = false;
  return glow;
}

void SpawnShatterStreak(const D3DXVECTOR3& from, float halfSize, const D3DXVECTOR3& to, uint32_t alphaByte,
                        double lifetime) {
  // Puts the byte on top of the ice blue: 0x80 gives 0x806464C8. alphaByte has to stay within 255,
  // as higher bits drop out of the 32-bit value.
  if (CBBAfter* streak = SpawnCrossStreak(from, halfSize, to, alphaByte * 0x1000000u + 0x6464C8u, lifetime)) {
    streak->afterImageLife = lifetime / 3.0;
  }
}

void ShatterIceMesh(CEffectModel& crystal) {
  const std::string texture = TextureStem(crystal.texture);
  const D3DXMATRIX world = crystal.ComputeWorld();
  // Scale and offset map texture coordinates 0 to 1 onto the current window, drift included: for
  // (0.05, 0.2, 2, 3) u runs from 0.05 to 0.05 + 1.95 = 2.
  const D3DXVECTOR3 windowScale(crystal.window[2] - crystal.window[0], crystal.window[3] - crystal.window[1], 0.0f);
  const D3DXVECTOR3 windowOffset(crystal.window[0], crystal.window[1], 0.0f);
  D3DXMATRIX windowMatrix;
  D3DXMatrixTransformation(&windowMatrix, nullptr, nullptr, &windowScale, nullptr, nullptr, &windowOffset);
  crystal.model.Shatter(texture.c_str(), crystal.layer, &world, &windowMatrix, kShardLife, kShardSpeed);
}

}  // namespace efEffect
