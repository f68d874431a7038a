#include "model/field/draw_models.h"

#include <vector>

#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "model/instance/model_info.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_object.h"
#include "model/skinning/skinning_pool.h"

namespace {

// Of the visible models sharing an object whose frame only places its frames, the last in the
// list places them and the others leave them: each placing replaces the one before it, and
// nothing in between reads them.
void FindLastPlacers(const std::vector<CModel*>& models) {
  static uint32_t walks = 0;
  if (++walks == 0) walks = 1;
  for (auto it = models.rbegin(); it != models.rend(); ++it) {
    CModel& model = **it;
    model.passCache.placesFrames = true;
    if (!(model.flags & CModel::kFlagVisible) || !model.object || !model.FramePlacesOnly()) continue;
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
    for (CModel* model : models) {
      if (!(model->flags & CModel::kFlagVisible)) continue;
      if (model->passCache.placesFrames) model->Draw(map, dt);
      else model->DrawUnplaced(map, dt);
    }
  }
  if (ModelLayerState().sublayerRangesStale) UpdateModelSublayerRanges();
  return 0;
}
