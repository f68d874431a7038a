#pragma once
// The particles of the ambient scene: when they are due and what each kind starts as.
#include <cstdint>
#include <optional>

#include "effect/billboard/billboard.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SSceneInfo;

inline constexpr int kSceneLayer = 5;

// Seconds between spawns of the kind at `rate`; other kinds take the rate itself.
double SceneSpawnInterval(int32_t type, double rate);

// The quotient as an unsigned 32-bit count: truncated when >= 0, 0 above -1, all bits at -1 or below.
uint32_t SceneSpawnCount(double quotient);

// The particles due in the step of `dt` ending at the scene's elapsed time, modulo 2^32.
uint32_t SceneSpawnsDue(double elapsed, double dt, double interval);

// Makes a particle of the info's kind around `target` in `slot`, in place of what it held; false
// (the slot untouched) for a kind outside 0 to 4.
bool MakeSceneParticle(const SSceneInfo& info, const D3DXVECTOR3& target, std::optional<CBillboard>& slot);

}  // namespace efEffect
