#pragma once
// What the pass drawing keeps of a model from one pass to the next, so that a pass walks only
// the models holding something of its draw group and culls each model once per view: the groups
// its records hold as of a generation of the model layer's records, and its culling answers for
// the last few views, valid while the placement they were taken with is unchanged.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CModel;
class D3DObject;

struct SModelPassCache {
  static constexpr int kViews = 4;

  // What the object's records hold, as of a generation of the records and the object they were
  // taken for (generation 0: never taken): the groups (bit per group) of drawable records at
  // sub-layer 0 and at any other sub-layer, and whether the object's frame does nothing but place
  // its frames (no animation aside).
  uint32_t groupsAtFirstSublayer = 0;
  uint32_t groupsAtOtherSublayers = 0;
  uint32_t recordsGeneration = 0;
  bool framePlacesOnly = false;
  // Cleared by DrawModels for a model whose object a later model of the walk places again.
  bool placesFrames = true;
  // The culling answers below, bit per slot.
  uint8_t inView = 0;
  const D3DObject* recordsObject = nullptr;

  // The stamps of the views culled against (0: none), each in the slot its stamp's remainder
  // names, its answer in that slot's bit of `inView`.
  uint64_t viewStamps[kViews] = {};
  // The placement the answers were taken with.
  D3DXVECTOR3 sphereCentre{0.0f, 0.0f, 0.0f};
  float sphereRadius = 0.0f;
  D3DXMATRIX local{};
  D3DXMATRIX world{};
};

// Takes the facts of the records above anew for the model's object (none for no object) as of
// `generation` of the records.
void TakeModelRecordFacts(const CModel& model, uint32_t generation);
