/*
 * Loads a model from a file or a memory block into a D3DObject. LoadObject reads the file and
 * hands its bytes to LoadObjectData, which collects the material names, runs the current hierarchy
 * loader and then links the bones. Linking searches the finished frame tree by name, so it can
 * only follow a successful load. The object's name and animation names come last, and only where
 * they are still missing.
 */
#include <cstdlib>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "model/object/allocate_hierarchy.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/object/mesh_hierarchy_loader.h"
#include "model/object/model_log.h"
#include "model/object/skinning.h"
#include "model/object/user_data_loader.h"
#include "vlib/files/file_layer.h"
#include "vlib/text/cp932_file_part.h"

namespace {

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

bool IsOutOfMemory(HRESULT result) { return result == D3DERR_OUTOFVIDEOMEMORY || result == E_OUTOFMEMORY; }

// Points each bone slot of a skinned container at the combined matrix of the frame with the bone's
// name. A bone without a frame fails the whole link and stops the walk; containers without skin
// info are passed over.
int LinkBonesVisitor(void* context, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  if (!mesh->pSkinInfo) return 1;
  auto* root = static_cast<D3DXFRAME*>(context);
  const uint32_t bones = mesh->pSkinInfo->GetNumBones();
  mesh->boneSlots.assign(bones, nullptr);
  for (uint32_t i = 0; i < bones; ++i) {
    D3DXFRAME* frame = D3DXFrameFind(root, mesh->pSkinInfo->GetBoneName(i));
    if (!frame) {
      *static_cast<HRESULT*>(parameter) = E_FAIL;
      return 0;
    }
    // The slot holds an address inside the frame, so later changes to the matrix show through
    // without relinking, and the frame must outlive the slot's use.
    mesh->boneSlots[i] = &static_cast<D3DFrame*>(frame)->combined;
  }
  return 1;
}

}  // namespace

HRESULT D3DObject::LinkBones() {
  HRESULT result = S_OK;
  ForEachMeshContainer(rootFrame, rootFrame, LinkBonesVisitor, &result);
  return result;
}

HRESULT D3DObject::LoadObject(const char* path, uint32_t meshOptions) {
  if (SkinningJobsPending()) FinishSkinningJobs();
  uint32_t size = 0;
  // A null path skips the read and ends in the same failure as an unreadable file.
  const std::unique_ptr<void, FreeBlock> data(path ? LoadWholeFile(path, &size, 0) : nullptr);
  if (!data) {
    LogModelFailure("D3DObject::LoadObject", E_FAIL, path);
    return E_FAIL;
  }
  return LoadObjectData(data.get(), size, path, meshOptions);
}

HRESULT D3DObject::LoadObjectData(const void* data, uint32_t size, const char* path, uint32_t meshOptions) {
  sourcePath = path;
  AllocateHierarchy allocator(this);
  // The result is not checked: a failed name pass is logged there and the load goes on.
  allocator.LoadMaterialNames(data, size);
  D3DObjLoadUserData userData(this);
  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  const MeshHierarchyLoader loader = CurrentMeshHierarchyLoader();
  auto load = [&](uint32_t options) -> HRESULT {
    D3DXFRAME* root = nullptr;
    const HRESULT loaded = loader(data, size, options, device, &allocator, &userData, &root, &controller);
    rootFrame = static_cast<D3DFrame*>(root);
    return loaded;
  };
  const uint32_t options = MeshLoadOptions(meshOptions);
  HRESULT result = load(options);
  if (IsOutOfMemory(result)) {
    // A retry value of 0 means no other pool is left to try, so the first error stands.
    if (const uint32_t retry = SystemMemoryRetryOptions(options)) result = load(retry);
  }
  if (SUCCEEDED(result) && FAILED(LinkBones())) {
    // Both members are nulled as they are given up, so a model with unlinked bones does not stay
    // on the object.
    DestroyFrameHierarchy(std::exchange(rootFrame, nullptr));
    if (controller) std::exchange(controller, nullptr)->Release();
    result = E_FAIL;
  }
  if (FAILED(result)) {
    LogModelFailure("D3DObject::LoadObject", result, path);
    return result;
  }
  if (!name) SetName(FilePartCp932(path).c_str());
  if (controller && animationNames.empty()) BuildAnimationNames();
  return result;
}
