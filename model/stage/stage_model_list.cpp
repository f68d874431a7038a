/*
 * Loads each part into a model of its own and lists only those that load.
 */
#include "model/stage/stage_model_list.h"

bool CStageModelList::LoadPart(const char* path, CXFileExtend*, const D3DXMATRIX& world) {
  std::shared_ptr<CModel> model = MakeModel();
  if (FAILED(model->Load(path, 0, nullptr, &world, false, 0))) return false;
  models.push_back(std::move(model));
  return true;
}
