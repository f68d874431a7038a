// Loading a placed model: the object of the same file name is shared while it has no
// animation and duplicated otherwise; a first use by models prepares its subsets.
#include <cmath>
#include <new>

#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "model/object/skinning.h"
#include "vlib/text/cp932_file_part.h"

namespace {

// The registered object of the path's file name, shared or duplicated; null when there is none
// or the duplicate failed.
D3DObject* TakeRegistered(const char* path, bool forceDuplicate) {
  D3DObject* found = path ? D3DObject::Find(FilePartCp932(path).c_str()) : nullptr;
  if (!found) return nullptr;
  if (!forceDuplicate && !found->controller) {
    found->AddRef();
    return found;
  }
  D3DObject* copy = found->Duplicate();
  if (copy) {
    copy->eventCallback = nullptr;
    copy->eventUserData = nullptr;
  }
  return copy;
}

void SetSphere(SModelInfo& info) {
  const D3DXVECTOR3 diagonal = info.boxMax - info.boxMin;
  info.sphereCentre = (info.boxMin + info.boxMax) / 2.0f;
  const float squared = diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z;
  info.sphereRadius = std::sqrt(squared) * 0.5f;
}

}  // namespace

HRESULT CModel::Load(const char* path, uint32_t, void* setupContext, const D3DXMATRIX* extra, bool forceDuplicate,
                     uint32_t meshOptions) {
  if (object) std::exchange(object, nullptr)->Release();
  if (SkinningJobsPending()) FinishSkinningJobs();
  NoteModelRecordsChanged();
  object = TakeRegistered(path, forceDuplicate);
  if (!object) {
    object = new (std::nothrow) D3DObject();
    if (!object) return E_OUTOFMEMORY;
    const HRESULT loaded = object->Load(path, meshOptions);
    if (FAILED(loaded)) {
      std::exchange(object, nullptr)->Release();
      return loaded;
    }
  }
  local = object->baseMatrix;
  if (extra) local = local * *extra;
  if (object->modelInfo) return S_OK;

  object->Advance(0.0);
  D3DXMatrixIdentity(&object->worldMatrix);
  D3DObject::UpdateFrames(object->rootFrame, &object->worldMatrix);
  object->modelInfo = {new (std::nothrow) SModelInfo(), [](SModelInfo* info) { delete info; }};
  if (!object->modelInfo) return E_FAIL;
  SModelLayerState& state = ModelLayerState();
  state.setup = state.fieldMaterialSetup;
  state.setupContext = setupContext;
  const HRESULT result = PrepareSubsets(object->rootFrame);
  UpdateModelSublayerRanges();
  SetSphere(*object->modelInfo);
  object->destroyCallback = &CModel::ReleaseSubsets;
  object->destroyUserData = nullptr;
  return result;
}
