#pragma once
// Short launches that keep no state: the two light-grey smokes, the shikigami card that jumps
// out of a point before a combo burst, and a floating music note from the note sheet.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// A smoke cluster shown at once.
void SpawnSmokePuff(const D3DXVECTOR3& position, float scale);
// A smoke emitter that emits only over the last 0.2 s of its run.
void SpawnWhiteSmokeEmitter(const D3DXVECTOR3& position, float scale);

// 0 at t = 0, three times the target at 0.3, settling on it from 0.6 on.
float EaseShikigamiRise(double t);
// The card rises and settles; 0.7 s later the burst of a blue combo flashes at the point.
void SpawnShikigami(const D3DXVECTOR3& position, float scale);

// Note `noteIndex` of the 4 x 4 sheet "musical01" (column n & 3, row n >> 2), bobbing and
// swelling for 0.8 s around the point.
void SpawnMusicNote(const D3DXVECTOR3& position, int noteIndex, float size);
// A note at a random point of the half disc of radius 2 × `size` on the −z side of the point,
// one to two sizes above it; a negative `noteIndex` takes one of the first twelve at random.
void SpawnMusicNoteNear(const D3DXVECTOR3& position, float size, int32_t noteIndex);

}  // namespace efEffect
