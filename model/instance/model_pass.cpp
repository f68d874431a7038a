// Drawing the models model by model for a draw group, sub-layer and pass mask.
#include "model/instance/model_pass.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/instance/cull_flip_guard.h"
#include "model/instance/model.h"
#include "model/instance/model_culling.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/object/model_log.h"
#include "model/object/skinning.h"

namespace {

struct PassWalk {
  CModel* model;
  HRESULT result = S_OK;
};

bool TakesPart(const SModelSubset& record, const SModelPassState& pass) {
  return !record.vertices.empty() && (record.passMask & pass.mask) && record.sublayer == pass.sublayer &&
         record.group == pass.group;
}

int DrawContainerSubsets(void*, D3DXFRAME* frame, D3DMesh* mesh, void* parameter) {
  auto& walk = *static_cast<PassWalk*>(parameter);
  const SModelPassState& pass = ModelPassState();
  SModelSubset* records = SubsetsOf(mesh);
  bool placed = false;
  for (uint32_t i = 0; records && i < SubsetCountOf(mesh); ++i) {
    SModelSubset& record = records[i];
    if (!TakesPart(record, pass)) continue;
    if (!placed) {
      walk.result = D3DMesh::SetWorld(frame, mesh);
      if (FAILED(walk.result)) return 0;
      placed = true;
    }
    if (record.draw) {
      ForgetHeldCullView();
      if (record.draw(walk.model, frame, mesh, &record, pass.context)) continue;
    }
    walk.result = DrawSubsetWithMaterial(mesh, i);
    if (FAILED(walk.result)) return 0;
  }
  return 1;
}

// The containers in the order of ForEachMeshContainer. Most objects' trees are a line of frames
// without siblings, walked here frame after frame; from the first frame that has siblings the
// general walk takes over.
HRESULT DrawFrameTree(CModel* model) {
  PassWalk walk{model};
  for (D3DXFRAME* frame = model->object->rootFrame; frame; frame = frame->pFrameFirstChild) {
    if (frame->pFrameSibling) {
      ForEachMeshContainer(nullptr, frame, DrawContainerSubsets, &walk);
      break;
    }
    for (D3DXMESHCONTAINER* mesh = frame->pMeshContainer; mesh; mesh = mesh->pNextMeshContainer) {
      if (!DrawContainerSubsets(nullptr, frame, static_cast<D3DMesh*>(mesh), &walk)) return walk.result;
    }
  }
  return walk.result;
}

// Clears `placesOnly` (and stops the walk) at a skinned container or a record with a per-frame
// callback.
int FindFrameWork(void*, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  bool& placesOnly = *static_cast<bool*>(parameter);
  const SModelSubset* records = SubsetsOf(mesh);
  if (mesh->pSkinInfo) placesOnly = false;
  for (uint32_t i = 0; placesOnly && records && i < SubsetCountOf(mesh); ++i) {
    if (records[i].perFrame) placesOnly = false;
  }
  return placesOnly ? 1 : 0;
}

int AddRecordGroups(void*, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto& cache = *static_cast<SModelPassCache*>(parameter);
  const SModelSubset* records = SubsetsOf(mesh);
  for (uint32_t i = 0; records && i < SubsetCountOf(mesh); ++i) {
    const SModelSubset& record = records[i];
    if (record.vertices.empty() || record.passMask == 0) continue;
    if (record.group < 0 || record.group >= kModelDrawGroups) continue;
    const uint32_t bit = 1u << record.group;
    if (record.sublayer == 0) cache.groupsAtFirstSublayer |= bit;
    else cache.groupsAtOtherSublayers |= bit;
  }
  return 1;
}

// The groups (bit per group) the model's records hold at the sub-layer (kEverySublayer: at any),
// as of that generation of the records.
uint32_t GroupsHeld(const CModel& model, int32_t sublayer, uint32_t generation) {
  const SModelPassCache& cache = model.passCache;
  if (cache.recordsGeneration != generation || cache.recordsObject != model.object) TakeModelRecordFacts(model, generation);
  if (sublayer == kEverySublayer) return cache.groupsAtFirstSublayer | cache.groupsAtOtherSublayers;
  return sublayer == 0 ? cache.groupsAtFirstSublayer : cache.groupsAtOtherSublayers;
}

// The pass of a model found in view. `walkWaited`: a walk that passed the skinning barrier
// before its first model draws it, so only skins the callbacks of the models before it queued
// can still be in progress.
HRESULT DrawInView(CModel& model, int32_t group, int32_t sublayer, uint32_t mask, void* passContext,
                   bool walkWaited) {
  SModelPassState& pass = ModelPassState();
  pass = SModelPassState{group, sublayer, mask, passContext};
  model.PlaceFrames();
  if (!walkWaited) SkinningBarrier();
  else if (SkinningJobsPending()) FinishSkinningJobs();
  if (model.passCallback) ForgetHeldCullView();
  if (model.passCallback && model.passCallback(&model, 1, group, sublayer, mask, passContext, model.passUserData))
    return 0;
  HRESULT result = S_OK;
  {
    CullFlipGuard mirrored((model.flags & CModel::kFlagMirrored) != 0);
    if (sublayer == kEverySublayer) {
      const SModelInfo* info = model.object->modelInfo.get();
      const int32_t highest = info && group >= 0 && group < kModelDrawGroups ? info->groupSublayerMax[group] : -1;
      for (int32_t i = 0; i <= highest && SUCCEEDED(result); ++i) {
        pass.sublayer = i;
        result = DrawFrameTree(&model);
      }
    } else {
      result = DrawFrameTree(&model);
    }
    if (model.passCallback) model.passCallback(&model, 0, group, sublayer, mask, passContext, model.passUserData);
  }
  return result;
}

}  // namespace

[[gnu::noinline]] void TakeModelRecordFacts(const CModel& model, uint32_t generation) {
  SModelPassCache& cache = model.passCache;
  cache.groupsAtFirstSublayer = 0;
  cache.groupsAtOtherSublayers = 0;
  bool placesOnly = false;
  if (model.object) {
    ForEachMeshContainer(nullptr, model.object->rootFrame, AddRecordGroups, &cache);
    placesOnly = true;
    ForEachMeshContainer(nullptr, model.object->rootFrame, FindFrameWork, &placesOnly);
  }
  cache.framePlacesOnly = placesOnly;
  cache.recordsGeneration = generation;
  cache.recordsObject = model.object;
}

bool ModelHoldsPassGroup(const CModel& model, int32_t group, int32_t sublayer) {
  // Groups out of range are not kept: such passes walk every model.
  if (group < 0 || group >= kModelDrawGroups) return true;
  return (GroupsHeld(model, sublayer, ModelLayerState().recordsGeneration) >> group) & 1;
}

SModelPassState& ModelPassState() {
  static SModelPassState state;
  return state;
}

HRESULT DrawSubsetWithMaterial(D3DMesh* mesh, uint32_t material) {
  if (!g_D3DApplication || !g_D3DApplication->device || !mesh->MeshData.pMesh) return E_FAIL;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  device->SetMaterial(&mesh->pMaterials[material].MatD3D);
  D3DTexture* texture = material < mesh->textures.size() ? mesh->textures[material] : nullptr;
  const HRESULT bound = device->SetTexture(0, texture ? texture->texture.get() : nullptr);
  if (FAILED(bound)) LogModelFailure("D3D_SetTexture", bound);
  return mesh->MeshData.pMesh->DrawSubset(material);
}

HRESULT CModel::DrawPass(int32_t group, int32_t sublayer, uint32_t mask, void* passContext) {
  return IsVisible() ? DrawPassInView(group, sublayer, mask, passContext) : 0;
}

HRESULT CModel::DrawPassInView(int32_t group, int32_t sublayer, uint32_t mask, void* passContext) {
  return DrawInView(*this, group, sublayer, mask, passContext, false);
}

int DrawModelsPass(int32_t group, int32_t sublayer, uint32_t mask, void* passContext) {
  SkinningBarrier();
  const CullViewHold held;
  const std::vector<CModel*>& models = ModelList();
  // Models whose object holds nothing of the group are passed by unless a pass callback watches
  // their passes; the others are drawn in list order. Groups out of range are not kept: such
  // passes walk every model.
  const bool everyModel = group < 0 || group >= kModelDrawGroups;
  const uint32_t groupBit = everyModel ? 0 : 1u << group;
  auto drawAll = [&](int32_t layer) {
    // Records change group, and models come and go, only in the callbacks that drawing a model
    // runs.
    uint32_t generation = ModelLayerState().recordsGeneration;
    CModel* const* list = models.data();
    size_t count = models.size();
    for (size_t i = 0; i < count; ++i) {
      if (i + kModelsFetchedAhead < count) FetchModel(list[i + kModelsFetchedAhead]);
      CModel& model = *list[i];
      if (!(model.flags & CModel::kFlagPassDrawn)) continue;
      if (!everyModel && !model.passCallback && !(GroupsHeld(model, layer, generation) & groupBit)) continue;
      if (!InViewOfWalk(model)) continue;
      DrawInView(model, group, layer, mask, passContext, true);
      generation = ModelLayerState().recordsGeneration;
      list = models.data();
      count = models.size();
    }
  };
  if (sublayer != kEverySublayer) {
    drawAll(sublayer);
    return 0;
  }
  const int32_t highest = GetGroupSublayerMax(group);
  for (int32_t i = 0; i <= highest; ++i) drawAll(i);
  return 0;
}

const SModelPassFunctions& ModelPassFunctions() {
  static const SModelPassFunctions functions{&DrawModelsPass, &DrawModelsSorted, &GetGroupSublayerMax};
  return functions;
}
