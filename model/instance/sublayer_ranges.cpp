// The highest sub-layer of each draw group, per model object and over all models.
#include <algorithm>
#include <vector>

#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"

namespace {

// Reads the records through SubsetsOf, so a container that has none raises nothing, and answers 1
// either way to let the walk go on.
int RaiseByRecords(void*, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto& values = *static_cast<int32_t(*)[kModelDrawGroups]>(parameter);
  const SModelSubset* subsets = SubsetsOf(mesh);
  for (uint32_t i = 0; subsets && i < SubsetCountOf(mesh); ++i)
    RaiseGroupSublayer(values, subsets[i].group, subsets[i].sublayer);
  return 1;
}

}  // namespace

void NoteModelRecordsChanged() {
  SModelLayerState& state = ModelLayerState();
  // The counter skips 0 when it wraps: after 0xFFFFFFFF comes 1, so 0 is never a current
  // generation.
  if (++state.recordsGeneration == 0) state.recordsGeneration = 1;
  state.sublayerRangesStale = true;
}

void UpdateModelSublayerRanges() {
  // Called after records were changed.
  NoteModelRecordsChanged();
  SModelLayerState& state = ModelLayerState();
  // While held back, the stale flag raised just above stays set, so the old values still count as
  // out of date until the batch ends.
  if (state.suppressSublayerRanges) return;
  state.sublayerRangesStale = false;
  ResetGroupSublayers(state.groupSublayerMax);
  // A stage's thousands of models share a few dozen objects, whose records give each the same
  // values: every object is walked once.
  thread_local std::vector<D3DObject*> objects;
  objects.clear();
  for (CModel* model : ModelList()) {
    D3DObject* object = model->object;
    // Looking only at the last entry drops runs cheaply: models with objects A A B A leave A B A,
    // and the sort and unique below bring that down to A B.
    if (object && object->modelInfo && (objects.empty() || objects.back() != object)) objects.push_back(object);
  }
  std::sort(objects.begin(), objects.end(), std::less<D3DObject*>());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  for (D3DObject* object : objects) {
    SModelInfo* info = object->modelInfo.get();
    // Starts afresh, so that a sub-layer which none of the object's records holds any more does
    // not linger.
    ResetGroupSublayers(info->groupSublayerMax);
    ForEachMeshContainer(nullptr, object->rootFrame, RaiseByRecords, &info->groupSublayerMax);
    for (int32_t group = 0; group < kModelDrawGroups; ++group)
      RaiseGroupSublayer(state.groupSublayerMax, group, info->groupSublayerMax[group]);
  }
}

// Reads the flag before the body sets it: the first batch finds it clear and becomes the
// outermost, one nested inside finds it set and leaves both flag and recomputation to the first.
SublayerRangesBatch::SublayerRangesBatch() : outermost_(!ModelLayerState().suppressSublayerRanges) {
  ModelLayerState().suppressSublayerRanges = true;
}

SublayerRangesBatch::~SublayerRangesBatch() {
  if (!outermost_) return;
  // Must be cleared before the update, which would otherwise return early.
  ModelLayerState().suppressSublayerRanges = false;
  UpdateModelSublayerRanges();
}
