#pragma once
// The sample stage's textures, beside its parts in mesh/map/STAGE: paving for the floor tiles,
// coursed stone for the rock and walls, worn flags for the passages and ripples for the water.
#include "tools/sample_art/canvas.h"

namespace sample_art {

inline constexpr int kStageTextureSize = 64;

Canvas StageFloorTexture();
Canvas StageWallTexture();
Canvas StagePathTexture();
Canvas StageWaterTexture();

}  // namespace sample_art
