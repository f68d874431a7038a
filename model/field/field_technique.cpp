#include "model/field/field_subset_drawing.h"

uint32_t ChooseFieldTechnique(uint32_t mask, float heightScale, bool reflect, bool cube, bool under) {
  if (mask & kMaterialWater) {
    if (under) return reflect || cube ? 7 : 6;
    return 5;
  }
  if (reflect || cube) return 4;
  return heightScale == 0.0f ? 2 : 3;
}

uint32_t DepthBiasLevel(float zBias) {
  // Levels are 0 to 16; what lies outside an unsigned integer's range gives none.
  if (!(zBias >= 0.0f) || zBias >= 4294967296.0f) return 0;
  return static_cast<uint32_t>(zBias);
}
