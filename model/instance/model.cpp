#include "model/instance/model.h"

#include <algorithm>

#include "model/instance/model_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"

namespace {

std::vector<CModel*>& Models() {
  static std::vector<CModel*> models;
  return models;
}

}  // namespace

CModel::CModel() {
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&local);
  Models().push_back(this);
}

CModel::~CModel() {
  if (object) {
    if (object->refCount == 1 && !object->destroyCallback) ReleaseSubsets(object, nullptr);
    std::exchange(object, nullptr)->Release();
  }
  std::vector<CModel*>& models = Models();
  models.erase(std::remove(models.begin(), models.end(), this), models.end());
  UpdateModelSublayerRanges();
}

void CModel::Release() {
  if (--refCount == 0) delete this;
}

std::shared_ptr<CModel> MakeModel() {
  return std::shared_ptr<CModel>(new CModel(), [](CModel* model) { model->Release(); });
}

std::shared_ptr<CModel> ShareModel(CModel* model) {
  if (model == nullptr) return {};
  model->AddRef();
  return std::shared_ptr<CModel>(model, [](CModel* shared) { shared->Release(); });
}

const std::vector<CModel*>& ModelList() { return Models(); }

void ForgetModelObjects() {
  for (CModel* model : Models()) model->object = nullptr;
  NoteModelRecordsChanged();
}

void CModel::SetTransform(const D3DXMATRIX& matrix) {
  world = matrix;
  if (!object) return;
  object->worldMatrix = local * world;
  object->flags |= D3DObject::kFlagUpdateFrames;
}

HRESULT CModel::SetAnimation(int32_t set, double transition) {
  return object ? object->SetAnimation(set, transition) : E_FAIL;
}

void CModel::PlaceFrames() {
  object->worldMatrix = local * world;
  D3DObject::UpdateFrames(object->rootFrame, &object->worldMatrix);
}
