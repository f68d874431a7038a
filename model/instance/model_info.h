#pragma once
// The bounds and draw-group ranges of a model object that placed models use: the box and the
// sphere around it in model space, and the highest sub-layer each draw group has.
#include <cfloat>
#include <cstdint>

#include "model/instance/model_subset.h"

struct SModelInfo {
  SModelInfo();

  D3DXVECTOR3 boxMin{FLT_MAX, FLT_MAX, FLT_MAX};
  D3DXVECTOR3 boxMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  D3DXVECTOR3 sphereCentre{0.0f, 0.0f, 0.0f};
  float sphereRadius = 0.0f;
  // -1 where no subset uses the group.
  int32_t groupSublayerMax[kModelDrawGroups];
  // The DrawModels walk that last found the model placing the object last (0: none).
  uint32_t placingWalk = 0;
};

void ResetGroupSublayers(int32_t (&values)[kModelDrawGroups]);
// values[group] := max(values[group], sub-layer), for a group in range.
void RaiseGroupSublayer(int32_t (&values)[kModelDrawGroups], int32_t group, int32_t sublayer);
