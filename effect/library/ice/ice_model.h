#pragma once
// The ice crystal every ice effect grows: an "ice_00" double pyramid (or faceted ball) listed on
// layer 5 whose rows fade from the tip, and the mesh's break-up into flying triangles when its
// life is over.
#include <cstdint>
#include <functional>

#include "effect/model/effect_model.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

inline constexpr uint32_t kIceColour = 0x006464C8;
inline constexpr int kIceLayer = 5;
inline constexpr uint32_t kIceSparkleColour = 0xFF6464C8;

float EaseOne(double t);

// A crystal's callback value from its float size: truncated as the processor converts, so a size
// out of range (NaN included) still gives a defined count.
uint32_t ShardCountOf(float value);

// 3 or 4 by the lowest bit of the engine's next value.
uint32_t DrawCrystalSlices();

// The description of a crystal at `position` with the given start scale over the texture window
// (0, 0, right, 3).
SEffectModelDesc IceCrystalDesc(const D3DXVECTOR3& position, const D3DXVECTOR3& scale, float windowRight);

// Lists the model, builds its mesh and sets the texture, the end callback, the alpha gradient
// (255 at the tip to `bottomAlpha`) and the alpha factor held at 1; null, the model deleted, when
// the mesh cannot be built.
CEffectModel* MakeIceCrystal(const SEffectModelDesc& desc, double lifetime, uint32_t slices, uint32_t rows,
                             int bottomAlpha, std::function<bool(CEffectModel&)> onFinish);

// The slow drift of the texture window to (0.1 u, 0.1 + 0.2 v, 2, 3).
void SetIceWindowDrift(CEffectModel& crystal, float u, float v);

// A registered "ball_02" glow on layer 5 fading in over its first tenth and out over its last,
// drawn over the scene; null when it could not be registered.
CBillboard* SpawnIceGlow(const D3DXVECTOR3& position, float halfSize, uint32_t colour, double lifetime);

// A cross streak of a shatter flying from `from` to `to` in the ice blue at the alpha byte, its
// after-images living a third of its life.
void SpawnShatterStreak(const D3DXVECTOR3& from, float halfSize, const D3DXVECTOR3& to, uint32_t alphaByte,
                        double lifetime);

// Breaks the mesh into triangles textured as drawn, thrown at speed 13 for 1 s.
void ShatterIceMesh(CEffectModel& crystal);

}  // namespace efEffect
