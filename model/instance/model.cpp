#include "model/instance/model.h"

#include <algorithm>

#include "model/instance/model_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"

namespace {

struct SLiveModels {
  std::vector<CModel*> models;
  // Models destroyed while the sub-layer ranges are held back, still listed: a stage frees
  // thousands at once, and taking each out of the list alone moves the rest every time.
  std::vector<CModel*> released;
};

SLiveModels& LiveModels() {
  static SLiveModels registry;
  return registry;
}

// Takes the released models out of the list in one pass, keeping the others' order. Runs before
// anyone reads the list and before a new model is listed, which may reuse a released address.
void DropReleasedModels(SLiveModels& registry) {
  if (registry.released.empty()) return;
  std::sort(registry.released.begin(), registry.released.end());
  std::erase_if(registry.models, [&](CModel* model) {
    return std::binary_search(registry.released.begin(), registry.released.end(), model);
  });
  registry.released.clear();
}

}  // namespace

CModel::CModel() {
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&local);
  SLiveModels& registry = LiveModels();
  DropReleasedModels(registry);
  registry.models.push_back(this);
}

CModel::~CModel() {
  if (object) {
    if (object->refCount == 1 && !object->destroyCallback) ReleaseSubsets(object, nullptr);
    std::exchange(object, nullptr)->Release();
  }
  SLiveModels& registry = LiveModels();
  if (ModelLayerState().suppressSublayerRanges) {
    registry.released.push_back(this);
    NoteModelRecordsChanged();
    return;
  }
  DropReleasedModels(registry);
  std::erase(registry.models, this);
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

const std::vector<CModel*>& ModelList() {
  SLiveModels& registry = LiveModels();
  DropReleasedModels(registry);
  return registry.models;
}

void ForgetModelObjects() {
  for (CModel* model : ModelList()) model->object = nullptr;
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
