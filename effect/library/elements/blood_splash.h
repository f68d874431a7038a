#pragma once
// Blood drops from the "blood_00" sheet (4 × 4 cells, rows of four frames) bursting from a point.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Twelve drops; 0, 4 and 8 play the cells 4-7, the others 12-15.
void SpawnBloodSplash(const D3DXVECTOR3& position, float scale);
// Twelve drops alternating between the two rows, then a splash at the centre from the first row.
void SpawnBloodBurst(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
