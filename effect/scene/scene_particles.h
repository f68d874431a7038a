#pragma once
// The particles of the ambient scene: when they are due and what each kind starts as.
#include <cstdint>
#include <memory>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct SSceneInfo;

inline constexpr int kSceneLayer = 5;

// Seconds between spawns of the kind at `rate`; other kinds take the rate itself.
double SceneSpawnInterval(int32_t type, double rate);

// The quotient as an unsigned 32-bit count: truncated when >= 0, 0 above -1, all bits at -1 or below.
uint32_t SceneSpawnCount(double quotient);

// The particles due in the step of `dt` ending at the scene's elapsed time, modulo 2^32.
uint32_t SceneSpawnsDue(double elapsed, double dt, double interval);

// A new particle of the info's kind around `target`, or null for a kind outside 0 to 4.
std::unique_ptr<CBillboard> MakeSceneParticle(const SSceneInfo& info, const D3DXVECTOR3& target);

}  // namespace efEffect
