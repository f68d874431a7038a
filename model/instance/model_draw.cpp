// A model's frame: its clock and animation advanced, its frames placed, its skins queued and
// its subsets' per-frame callbacks run.
#include <algorithm>

#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/skinning/skinning_pool.h"

namespace {

struct FrameWalk {
  CModel* model;
  HRESULT result = S_OK;
};

int UpdateContainer(void*, D3DXFRAME* frame, D3DMesh* mesh, void* parameter) {
  auto& walk = *static_cast<FrameWalk*>(parameter);
  const SModelVisit& visit = ModelLayerState().visit;
  QueueSkinningJob(walk.model->object, mesh);
  SModelSubset* records = SubsetsOf(mesh);
  bool placed = false;
  for (uint32_t i = 0; records && i < SubsetCountOf(mesh); ++i) {
    SModelSubset& record = records[i];
    if (record.vertices.empty() || !record.perFrame || !(record.passMask & visit.mask)) continue;
    if (!placed) {
      walk.result = D3DMesh::SetWorld(frame, mesh);
      if (FAILED(walk.result)) return 0;
      placed = true;
    }
    const int32_t group = record.group;
    const int32_t sublayer = record.sublayer;
    walk.result = record.perFrame(walk.model, frame, mesh, &record, visit.context, visit.frameTime);
    // A fading subset moves between groups.
    if (record.group != group || record.sublayer != sublayer) NoteModelRecordsChanged();
    if (FAILED(walk.result)) return 0;
  }
  return 1;
}

// The clock and the animation advanced; the step, as the per-frame callbacks are given it.
double AdvanceClock(CModel& model, double dt) {
  double step = dt;
  if (model.flags & CModel::kFlagGlobalClock) {
    const double previous = model.clock;
    model.clock = ModelLayerState().globalClock;
    step = std::max(0.0, model.clock - previous);
  } else {
    model.clock += dt * model.speed;
  }
  // Only an animation controller is advanced, and most objects have none.
  if (model.object->controller) model.object->Advance(step);
  return step;
}

void SetVisit(void* context, double frameTime) {
  SModelVisit& visit = ModelLayerState().visit;
  visit.context = context;
  visit.mask = 0xFFFFFFFF;
  visit.frameTime = frameTime;
}

}  // namespace

bool CModel::FramePlacesOnly() const {
  if (!object || object->controller) return false;
  SModelPassCache& cache = passCache;
  const uint32_t generation = ModelLayerState().recordsGeneration;
  if (cache.recordsGeneration != generation || cache.recordsObject != object) TakeModelRecordFacts(*this, generation);
  return cache.framePlacesOnly;
}

void CModel::AdvanceUnplaced(double dt) { AdvanceClock(*this, dt); }

HRESULT CModel::Draw(void* context, double dt) {
  if (!object) return E_FAIL;
  const double step = AdvanceClock(*this, dt);
  PlaceFrames();
  SetVisit(context, step * speed);
  FrameWalk walk{this};
  ForEachMeshContainer(nullptr, object->rootFrame, UpdateContainer, &walk);
  return walk.result;
}
