#pragma once
// Depth-tested smoke puffs on layer 2: one growing blob, a blob with a smaller neighbour, and a
// trio thrown out and rising.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

// A "smoke" blob that doubles in size and, with a velocity, drifts at that speed. Null when it
// could not be registered.
CBillboard* SpawnSmokeBlob(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* velocity);

// Two blobs a quarter of the scale above the position, the second beside the first and
// smaller; both start at `startElapsed` (negative: later). Always true.
bool SpawnSmokeCluster(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* velocity,
                       double startElapsed);

// Three "smoke_00" puffs thrown apart at a third of a turn, rising ever faster and shown from
// their first update on; `speed` shortens their lives. Always true.
bool SpawnSmokePuffTrio(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* drift,
                        double startElapsed, double speed);

}  // namespace efEffect
