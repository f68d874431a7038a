#pragma once
// What the pass drawing keeps of a model from one pass to the next, so that a pass walks only
// the models holding something of its draw group and culls each model once per view: the groups
// its records hold as of a generation of the model layer's records, and its culling answers for
// the last few views, valid while the placement they were taken with is unchanged.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class D3DObject;

struct SModelPassCache {
  static constexpr int kViews = 4;

  // Groups (bit per group) of drawable records at sub-layer 0 and at any other sub-layer.
  uint32_t groupsAtFirstSublayer = 0;
  uint32_t groupsAtOtherSublayers = 0;
  // 0: never taken.
  uint32_t groupsGeneration = 0;
  const D3DObject* groupsObject = nullptr;

  // Whether the object's frame does nothing but place its frames (no animation aside), as of a
  // generation of the records.
  bool framePlacesOnly = false;
  uint32_t framePlacesOnlyGeneration = 0;
  const D3DObject* framePlacesOnlyObject = nullptr;
  // Cleared by DrawModels for a model whose object a later model of the walk places again.
  bool placesFrames = true;

  // The placement the answers below were taken with.
  D3DXMATRIX local{};
  D3DXMATRIX world{};
  D3DXVECTOR3 sphereCentre{0.0f, 0.0f, 0.0f};
  float sphereRadius = 0.0f;
  // The stamps of the views culled against (0: none) and the answers, each in the slot its
  // stamp's remainder names.
  uint64_t viewStamps[kViews] = {};
  bool inView[kViews] = {};
};
