#pragma once
// What every spawner of the effect library does alike: the random amounts and angles it draws,
// the description of a quad over the whole texture, and the hand-over of a new particle to its
// layer's manager with its texture.
#include <cstdint>
#include <memory>

#include "effect/billboard/billboard_desc.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_random.h"

namespace efEffect {

// 2 pi in single precision.
inline constexpr float kFullTurn = 6.2831855f;

// u: [0, 1].
inline float DrawAmount() { return velkor::draw_uniform_real(kEffectAmountRange); }
// u': [0, 1), for angles.
inline float DrawBelowOne() { return velkor::draw_uniform_real(kEffectAngleRange); }

inline SBillboardDesc WholeTextureDesc(const D3DXVECTOR3& position, float halfWidth, float halfHeight,
                                       uint32_t colour, float rotation) {
  SBillboardDesc desc;
  const float size[2] = {halfWidth, halfHeight};
  const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  SetBillboardDesc(&desc, position, size, colour, rotation, whole);
  return desc;
}

// Registers the particle with its layer's manager and loads its texture; null (the particle
// deleted) when the manager refuses it.
template <class Particle>
Particle* RegisterWithTexture(std::unique_ptr<Particle> particle, const char* texture) {
  if (CVertexMgr::AddWithTexture(texture, particle.get()) == nullptr) return nullptr;
  return particle.release();
}

}  // namespace efEffect
