#pragma once
// An effect's 3D stage: a field map loaded from "mesh\<name>.x" with the box it spans, whose
// model can be faded as a whole or along an axis of that box.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"
#include "vlib/math/ease_functions.h"

class CFieldMap;

struct SEffectFieldMap {
  int32_t axis = 1;  // 0 x, 1 y, 2 z: the axis of the gradient
  CFieldMap* map = nullptr;  // one reference
  D3DXVECTOR3 boundsMin{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 boundsMax{0.0f, 0.0f, 0.0f};
  float alphaFirst = 1.0f;
  float alphaSecond = 1.0f;
  EaseFn easing = nullptr;  // null: one alpha for the whole model

  // Every container's vertex alpha to `alpha` (0..1); nothing when it stands there already.
  void SetAlpha(float alpha);
  // Alpha along y from `second` at the bottom of the box to `first` at its top.
  void SetAlphaGradient(float first, float second);
  // Drops the map's reference.
  void Release();

 private:
  void ApplyToModel();
};

// Loads the record's map from the path of resource `kind` (shared with a loaded map of the same
// model path unless `noShare`) and its box. False, with no map, on failure.
bool LoadEffectFieldMap(SEffectFieldMap* fieldMap, const char* name, int kind, bool noShare);
