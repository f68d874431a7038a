/*
 * Loads each stage part through the field map and shares every loaded model into the caller's
 * list.
 */
#include "model/stage/stage_field_parts.h"

#include "model/field/field_map.h"
#include "model/instance/model.h"

bool CStageFieldParts::LoadPart(const char* path, CXFileExtend* extend, const D3DXMATRIX& world) {
  CModel* model = map_.Load(path, extend, setting_, &world, false, 0);
  if (model == nullptr) return false;
  models_.push_back(ShareModel(model));
  return true;
}
