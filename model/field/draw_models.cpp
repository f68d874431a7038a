#include "model/field/draw_models.h"

#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/skinning/skinning_pool.h"

int DrawModels(CFieldMap* map, double dt) {
  if (map == nullptr && !FieldMapList().empty()) map = FieldMapList().front();
  ModelLayerState().globalClock += dt;
  {
    const SkinningBatch batch;
    for (CModel* model : ModelList()) {
      if (model->flags & CModel::kFlagVisible) model->Draw(map, dt);
    }
  }
  if (ModelLayerState().sublayerRangesStale) UpdateModelSublayerRanges();
  return 0;
}
