/*
 * Makes and frees the frames and mesh containers of a model while its hierarchy is read. A new
 * container gets its materials, then its names from the lists collected beforehand, then its mesh;
 * a skinned one also gets a second mesh to be deformed. A container that fails on the way is
 * released and never reaches the caller.
 */
#include "model/object/allocate_hierarchy.h"

#include <new>

#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/model_log.h"
#include "vlib/text/cp932_case.h"

namespace {

// Builds a container and gives it back only when every step succeeded.
HRESULT FillContainer(D3DMesh* mesh, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                      uint32_t numMaterials, const uint32_t* adjacency, ID3DXSkinInfo* skinInfo,
                      const char* directory, const MaterialNameList* names) {
  if (!meshData || meshData->Type != D3DXMESHTYPE_MESH || !meshData->pMesh) return E_FAIL;
  if (numMaterials > 0 && !materials) return E_FAIL;
  HRESULT result = mesh->SetMaterials(directory, materials, numMaterials);
  if (FAILED(result)) return result;
  // Names are taken only when there is one for each material: a list of 3 for a container of 2 is
  // passed over, and the container is made without them.
  if (names && names->names.size() == numMaterials) {
    std::vector<std::optional<std::string>> list(names->names.begin(), names->names.end());
    result = mesh->SetMaterialNames(list);
    if (FAILED(result)) return result;
  }
  ID3DXMesh* source = meshData->pMesh;
  mesh->SetAdjacency(adjacency, source->GetNumFaces());
  mesh->MeshData.Type = D3DXMESHTYPE_MESH;
  // The container's own reference, needed because it keeps the mesh after the call. It serves
  // whichever member takes the source below: MeshData.pMesh, or bindPoseMesh when there is skin
  // info.
  source->AddRef();
  if (!skinInfo) {
    mesh->MeshData.pMesh = source;
    return S_OK;
  }
  skinInfo->AddRef();
  mesh->pSkinInfo = skinInfo;
  // The source stays as the undeformed bind pose and MeshData.pMesh becomes a clone of it, so the
  // two have separate vertices.
  mesh->bindPoseMesh = source;
  IDirect3DDevice9Ex* device = nullptr;
  source->GetDevice(&device);
  // GetDevice hands out a reference; adopting it gives it back on every return below.
  const ComPtr<IDirect3DDevice9Ex> deviceReference = ComPtr<IDirect3DDevice9Ex>::Adopt(device);
  result = source->CloneMeshFVF(source->GetOptions(), source->GetFVF(), device, &mesh->MeshData.pMesh);
  if (FAILED(result)) return result;
  // Read at once for skinned containers only; the others get theirs when their subset records are
  // first made.
  return mesh->ReadAttributeTable();
}

}  // namespace

HRESULT AllocateHierarchy::CreateFrame(const char* name, D3DXFRAME** newFrame) {
  *newFrame = new (std::nothrow) D3DFrame(name);
  return *newFrame ? S_OK : E_OUTOFMEMORY;
}

HRESULT AllocateHierarchy::CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData,
                                               const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE*,
                                               uint32_t numMaterials, const uint32_t* adjacency,
                                               ID3DXSkinInfo* skinInfo, D3DXMESHCONTAINER** newMeshContainer) {
  *newMeshContainer = nullptr;
  auto* mesh = new D3DMesh(name);
  const char* directory = object_ && object_->sourcePath ? object_->sourcePath->c_str() : nullptr;
  const HRESULT result =
      FillContainer(mesh, meshData, materials, numMaterials, adjacency, skinInfo, directory, ListFor(name));
  if (FAILED(result)) {
    LogModelFailure("AllocateHierarchy::CreateMeshContainer", result);
    // Drops the half-built container together with the references it has already taken, which is
    // why FillContainer can simply return on an error.
    mesh->Release();
    return result;
  }
  *newMeshContainer = mesh;
  return S_OK;
}

HRESULT AllocateHierarchy::DestroyFrame(D3DXFRAME* frame) {
  // Cast back to the type CreateFrame made, so only frames made there may be passed in.
  delete static_cast<D3DFrame*>(frame);
  return S_OK;
}

HRESULT AllocateHierarchy::DestroyMeshContainer(D3DXMESHCONTAINER* meshContainer) {
  // Gives up one reference instead of deleting outright.
  static_cast<D3DMesh*>(meshContainer)->Release();
  return S_OK;
}

// Compares names without regard to case and falls back to the first list. With lists for "Body"
// and "Head", "HEAD" finds the second and "Arm" gets the first, which FillContainer then uses only
// if its count fits. A null name is looked up as an empty one. The pointer leads into lists_, so
// it holds only while that is unchanged.
const MaterialNameList* AllocateHierarchy::ListFor(const char* meshName) const {
  if (lists_.empty()) return nullptr;
  const std::string wanted = LowerCaseCp932(meshName ? meshName : "");
  for (const MaterialNameList& list : lists_) {
    if (LowerCaseCp932(list.meshName) == wanted) return &list;
  }
  return &lists_.front();
}
