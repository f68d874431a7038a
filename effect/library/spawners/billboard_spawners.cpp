/*
 * Builds single quads and ring waves that start at zero size, grow by a size or scale track and
 * fade from 70 % of their life. The quad spawners differ in particle class, easing, layer and
 * depth test and all pass through Grow, which registers the particle before it sets the tracks;
 * both ring spawners go through SpawnRing. A failure on the way yields null, so callers must check
 * the pointer before they adjust anything.
 */
#include "effect/library/spawners/billboard_spawners.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kPrimitiveLayer = 5;
constexpr int kRingLayer = 5;
constexpr uint32_t kRingSlices = 32;
constexpr float kRingInnerRadius = 0.5f;
constexpr float kRingOuterRadius = 1.0f;
constexpr float kGrowFadeOutFrom = 0.7f;
const D3DXVECTOR3 kGroundAxis(0.0f, 1.0f, 0.0f);

// Starts invisible: the size track grows it from 0.
SBillboardDesc GrowingDesc(const D3DXVECTOR3& position, uint32_t colour) {
  return WholeTextureDesc(position, 0.0f, 0.0f, colour, 0.0f);
}

// Registers the particle, loads its texture and sets the grow-and-fade tracks; null when it
// cannot be registered.
template <class Particle>
Particle* Grow(std::unique_ptr<Particle> particle, const char* texture, float halfSize, EaseFn growth,
               bool depthTest) {
  // The argument is empty after the move, so what follows must use the returned pointer; a refused
  // particle is already deleted.
  Particle* registered = RegisterWithTexture(std::move(particle), texture);
  if (registered == nullptr) return nullptr;
  registered->sizeTrack = {MotionLerp2, growth, {halfSize, halfSize}, {}};
  // A rise fraction of 0 gives full alpha from the start, which does not pop because the quad has
  // no size yet. With a lifetime of 0.32 s the fade begins at 0.224 s.
  registered->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {kGrowFadeOutFrom}};
  registered->depthTest = depthTest;
  return registered;
}

CBillboard* SpawnGrowingBillboard(const char* texture, const D3DXVECTOR3& position, double lifetime,
                                  float halfSize, uint32_t colour, int layer, EaseFn growth) {
  auto billboard = std::make_unique<CBillboard>(GrowingDesc(position, colour), layer, lifetime);
  return Grow(std::move(billboard), texture, halfSize, growth, false);
}

CEffectModel* SpawnRing(const D3DXVECTOR3& position, uint32_t topColour, float finalScale, uint32_t bottomColour,
                        float textureRepeat, double lifetime) {
  SEffectModelDesc desc;
  desc.position = position;
  // The scale track starts from this zero, so the ring opens out of its centre.
  desc.scale = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  desc.angle = 0.0f;
  desc.colourA = topColour;
  desc.colourB = bottomColour;
  desc.window[0] = 0.0f;
  desc.window[1] = 0.0f;
  desc.window[2] = 8.0f;
  desc.window[3] = textureRepeat;
  auto ring = std::make_unique<CEffectModel>(desc, kRingLayer, lifetime);
  // The unique_ptr still owns the ring here, so a failed mesh destroys it before the caller sees
  // anything.
  if (!ring->model.CreateCylinder(kRingSlices, kRingInnerRadius, kRingOuterRadius)) return nullptr;
  LoadEffectTexture(&ring->texture, "effect06");
  // The mesh has an outer radius of 1, so finalScale is the final outer radius: 3 gives a ring
  // from 1.5 to 3, and a quarter into its life the square root has it at half that. The zero y
  // scale keeps it flat.
  ring->scaleTrack = {MotionLerp3, EaseSqrt, {finalScale, 0.0f, finalScale}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {kGrowFadeOutFrom}};
  ring->model.SetColorGradient(UnpackColor(topColour), UnpackColor(bottomColour), EaseLinear);
  return ring.release();
}

}  // namespace

CBillboard* SpawnBillboard(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize,
                           uint32_t colour, int layer) {
  return SpawnGrowingBillboard(texture, position, lifetime, halfSize, colour, layer, EaseSqrt);
}

CBillboard* SpawnBillboardQuickGrow(const char* texture, const D3DXVECTOR3& position, double lifetime,
                                    float halfSize, uint32_t colour, int layer) {
  return SpawnGrowingBillboard(texture, position, lifetime, halfSize, colour, layer, EaseRoot4);
}

CPrimitive* SpawnPrimitive(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize,
                           uint32_t colour, const D3DXVECTOR3* facing) {
  // One pointer decides both the flag and the axis; without it the quad gets the up axis and lies
  // flat.
  const bool standing = facing != nullptr;
  auto primitive = std::make_unique<CPrimitive>(GrowingDesc(position, colour), kPrimitiveLayer, standing,
                                                standing ? *facing : kGroundAxis, lifetime);
  return Grow(std::move(primitive), texture, halfSize, EaseSqrt, true);
}

CPrimitive* SpawnPrimitiveQuickGrow(const char* texture, const D3DXVECTOR3& position, double lifetime,
                                    float halfSize, uint32_t colour, int layer) {
  auto primitive = std::make_unique<CPrimitive>(GrowingDesc(position, colour), layer, false, kGroundAxis, lifetime);
  return Grow(std::move(primitive), texture, halfSize, EaseRoot4, true);
}

CEffectModel* SpawnCylinderWave(const D3DXVECTOR3& position, uint32_t topColour, float finalScale,
                                uint32_t bottomColour, float textureRepeat, double lifetime) {
  return SpawnRing(position, topColour, finalScale, bottomColour, textureRepeat, lifetime);
}

CEffectModel* SpawnCylinderWaveNoZ(const D3DXVECTOR3& position, uint32_t topColour, float finalScale,
                                   uint32_t bottomColour, float textureRepeat, double lifetime) {
  CEffectModel* ring = SpawnRing(position, topColour, finalScale, bottomColour, textureRepeat, lifetime);
  if (ring == nullptr) return nullptr;
  ring->faceCamera = true;
  ring->depthTest = false;
  return ring;
}

}  // namespace efEffect
