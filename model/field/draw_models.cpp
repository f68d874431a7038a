#include "model/field/draw_models.h"

#include <vector>

#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "model/instance/model_culling.h"
#include "model/instance/model_info.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_object.h"
#include "model/skinning/skinning_pool.h"

namespace {

// FramePlacesOnly, its kept answer read here: every model is asked every frame.
bool FramePlacesOnly(const CModel& model, uint32_t generation) {
  const SModelPassCache& cache = model.passCache;
  if (cache.recordsGeneration == generation && cache.recordsObject == model.object &&
      !model.object->controller)
    return cache.framePlacesOnly;
  return model.FramePlacesOnly();
}

// Of the visible models sharing an object whose frame only places its frames, the last in the
// list places them and the others leave them: each placing replaces the one before it, and
// nothing in between reads them.
void FindLastPlacers(const std::vector<CModel*>& models) {
  static uint32_t walks = 0;
  if (++walks == 0) walks = 1;
  const uint32_t generation = ModelLayerState().recordsGeneration;
  for (size_t i = models.size(); i-- > 0;) {
    if (i >= kModelsFetchedAhead) FetchModel(models[i - kModelsFetchedAhead]);
    CModel& model = *models[i];
    model.passCache.placesFrames = true;
    if (!(model.flags & CModel::kFlagVisible) || !model.object || !FramePlacesOnly(model, generation)) continue;
    SModelInfo* info = model.object->modelInfo.get();
    if (info == nullptr) continue;
    if (info->placingWalk == walks) model.passCache.placesFrames = false;
    else info->placingWalk = walks;
  }
}

}  // namespace

int DrawModels(CFieldMap* map, double dt) {
  if (map == nullptr && !FieldMapList().empty()) map = FieldMapList().front();
  ModelLayerState().globalClock += dt;
  const std::vector<CModel*>& models = ModelList();
  FindLastPlacers(models);
  {
    const SkinningBatch batch;
    // The last visible model places its object's frames, so its frame leaves the visit as the
    // frames of all of them would: a model drawn unplaced sets none.
    for (size_t i = 0; i < models.size(); ++i) {
      if (i + kModelsFetchedAhead < models.size()) FetchModel(models[i + kModelsFetchedAhead]);
      CModel* model = models[i];
      // A model without an object has no frame.
      if (!(model->flags & CModel::kFlagVisible) || model->object == nullptr) continue;
      if (model->passCache.placesFrames) model->Draw(map, dt);
      else model->AdvanceUnplaced(dt);
    }
  }
  if (ModelLayerState().sublayerRangesStale) UpdateModelSublayerRanges();
  return 0;
}
