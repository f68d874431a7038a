// An independent copy of a loaded model: its own frames, containers (sharing textures),
// controller (sharing the sets) and key tables.
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/d3d_object_handler.h"
#include "model/object/model_log.h"
#include "model/object/skinning.h"

namespace {

// The tree below `source` (its siblings and children included); false when any part fails, with
// what was copied hanging from `*out` for the caller to destroy. Siblings are copied in a loop,
// so that only the nesting of frames deepens the stack.
bool CloneFrameHierarchy(const D3DFrame* source, D3DFrame** out) {
  *out = nullptr;
  D3DFrame* previous = nullptr;
  for (; source; source = static_cast<const D3DFrame*>(source->pFrameSibling)) {
    auto* copy = new D3DFrame(source->Name);
    if (previous) {
      previous->pFrameSibling = copy;
    } else {
      *out = copy;
    }
    previous = copy;
    copy->TransformationMatrix = source->TransformationMatrix;
    copy->combined = source->combined;
    if (source->pMeshContainer) {
      copy->pMeshContainer = static_cast<const D3DMesh*>(source->pMeshContainer)->Clone();
      if (!copy->pMeshContainer) return false;
    }
    D3DFrame* child = nullptr;
    const bool childCopied = CloneFrameHierarchy(static_cast<const D3DFrame*>(source->pFrameFirstChild), &child);
    copy->pFrameFirstChild = child;
    if (!childCopied) return false;
  }
  return true;
}

HRESULT CloneController(ID3DXAnimationController* source, D3DFrame* frames, ID3DXAnimationController** out) {
  HRESULT result = source->CloneAnimationController(source->GetMaxNumAnimationOutputs(),
                                                    source->GetMaxNumAnimationSets(), source->GetMaxNumTracks(),
                                                    source->GetMaxNumEvents(), out);
  if (FAILED(result)) return result;
  result = D3DXFrameRegisterNamedMatrices(frames, *out);
  if (FAILED(result)) return result;
  for (uint32_t track = 0; track < (*out)->GetMaxNumTracks(); ++track) (*out)->SetTrackEnable(track, false);
  return S_OK;
}

}  // namespace

D3DObject* D3DObject::Duplicate() {
  auto* copy = new D3DObject();
  if (SkinningJobsPending()) FinishSkinningJobs();
  HRESULT result = S_OK;
  copy->flags = flags;
  copy->SetName(name ? name->c_str() : nullptr);
  copy->sourcePath = sourcePath;
  if (rootFrame) {
    if (!CloneFrameHierarchy(rootFrame, &copy->rootFrame)) result = E_FAIL;
    if (SUCCEEDED(result)) result = copy->LinkBones();
  }
  if (SUCCEEDED(result) && controller) {
    result = CloneController(controller, copy->rootFrame, &copy->controller);
  } else {
    copy->trackArmed[0] = copy->trackArmed[1] = 0;
  }
  if (SUCCEEDED(result)) {
    copy->localTime = localTime;
    copy->currentTrack = currentTrack;
    copy->namedSetCount = namedSetCount;
    copy->animationNames = animationNames;
    copy->position = position;
    copy->scale = scale;
    copy->rotation = rotation;
    if (keyTables) copy->keyTables = std::make_unique<std::map<std::string, D3DObjectKeyTable>>(*keyTables);
    if (handler) copy->handler = std::make_unique<D3DObjectHandler>(copy);
    copy->eventCallback = eventCallback;
    copy->eventUserData = eventUserData;
    copy->currentSet = currentSet;
    copy->currentPeriod = currentPeriod;
    copy->baseMatrix = baseMatrix;
    copy->worldMatrix = worldMatrix;
  }
  // The shared sets' callback keys point into this object's key tables; the copy's sets are
  // made anew over its own tables, so that it outlives this object safely.
  if (SUCCEEDED(result) && copy->controller && copy->keyTables && (flags & kFlagSetsCompressed))
    copy->RecompressAnimationSets();
  if (FAILED(result)) {
    LogModelFailure("D3DObject::Duplicate", result);
    copy->Release();
    return nullptr;
  }
  return copy;
}
