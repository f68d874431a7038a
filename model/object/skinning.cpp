/*
 * Builds a palette of bone matrices and lets D3DX blend the bind-pose vertices with it into the
 * working mesh. SkinMeshContainer does this with a palette the caller owns, while
 * SkinMeshContainerNow first drains pending jobs and then borrows the shared palette under its
 * mutex.
 */
#include "model/object/skinning.h"

#include <mutex>

#include "model/object/d3d_mesh.h"
#include "platform/gfx/mesh/d3dx_skin_info.h"

namespace {

// The lock must be held from filling the matrices until the skin is written, or a second caller
// would overwrite them in between.
struct SharedPalette {
  std::mutex lock;
  std::vector<D3DXMATRIX> matrices;
};

SharedPalette& Shared() {
  static SharedPalette palette;
  return palette;
}

// Unlocks a mesh's vertex buffer when it goes out of scope.
class VertexLock {
 public:
  VertexLock(ID3DXMesh* mesh, uint32_t flags) : mesh_(mesh) {
    result_ = mesh->LockVertexBuffer(flags, &data_);
  }
  ~VertexLock() {
    if (SUCCEEDED(result_)) mesh_->UnlockVertexBuffer();
  }
  VertexLock(const VertexLock&) = delete;
  VertexLock& operator=(const VertexLock&) = delete;
  HRESULT result() const { return result_; }
  void* data() const { return data_; }

 private:
  ID3DXMesh* mesh_;
  void* data_ = nullptr;
  HRESULT result_;
};

}  // namespace

HRESULT FillSkinPalette(D3DMesh* mesh, std::vector<D3DXMATRIX>& palette) {
  ID3DXSkinInfo* skin = mesh->pSkinInfo;
  if (!mesh->bindPoseMesh || !mesh->MeshData.pMesh) return E_FAIL;
  const uint32_t bones = skin->GetNumBones();
  // The palette never shrinks, and the 64 spare entries save reallocations: 70 bones make an empty
  // one 134 long, enough for a later mesh of 100.
  if (palette.size() < bones) palette.resize(size_t{bones} + 64);
  for (uint32_t i = 0; i < bones; ++i) {
    const D3DXMATRIX* offset = skin->GetBoneOffsetMatrix(i);
    const D3DXMATRIX* combined = i < mesh->boneSlots.size() ? mesh->boneSlots[i] : nullptr;
    if (!offset || !combined) return E_FAIL;
    // With row vectors the left matrix acts first: bind pose to bone space, then the bone's
    // current placement.
    D3DXMatrixMultiply(&palette[i], offset, combined);
  }
  return S_OK;
}

uint32_t WorkingMeshLockFlags(ID3DXMesh* working) {
  // Discard is meant for dynamic buffers and gives up the old contents, so the writer must fill
  // every vertex.
  return (working->GetOptions() & D3DXMESH_VB_DYNAMIC) ? D3DLOCK_DISCARD : 0;
}

HRESULT SkinMeshContainer(D3DMesh* mesh, std::vector<D3DXMATRIX>& palette) {
  ID3DXSkinInfo* skin = mesh->pSkinInfo;
  ID3DXMesh* working = mesh->MeshData.pMesh;
  // Filled before either lock, so a missing bone matrix leaves the working mesh with its previous
  // skin.
  const HRESULT filled = FillSkinPalette(mesh, palette);
  if (FAILED(filled)) return filled;
  VertexLock source(mesh->bindPoseMesh, D3DLOCK_READONLY);
  if (FAILED(source.result())) return source.result();
  VertexLock destination(working, WorkingMeshLockFlags(working));
  if (FAILED(destination.result())) return destination.result();
  return skin->UpdateSkinnedMesh(palette.data(), nullptr, source.data(), destination.data());
}

HRESULT SkinMeshContainerNow(D3DMesh* mesh) {
  // Stands before the null test, so even a call without a mesh or skin waits for the pending jobs.
  if (SkinningJobsPending()) FinishSkinningJobs();
  if (!mesh || !mesh->pSkinInfo) return S_OK;
  SharedPalette& shared = Shared();
  std::lock_guard guard(shared.lock);
  return SkinMeshContainer(mesh, shared.matrices);
}
