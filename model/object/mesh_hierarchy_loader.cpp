/*
 * Holds the replaceable function that reads a frame tree from memory, and works out the buffer
 * options it is given. LoadObjectData uses MeshLoadOptions for its first attempt and
 * SystemMemoryRetryOptions for a second when memory ran out. Managed buffers are avoided because a
 * Direct3D 9Ex device does not support the managed pool.
 */
#include "model/object/mesh_hierarchy_loader.h"

#include <atomic>

#include "platform/gfx/mesh/d3dx_mesh.h"

namespace {

std::atomic<MeshHierarchyLoader>& Current() {
  static std::atomic<MeshHierarchyLoader> loader{&D3DXLoadMeshHierarchyFromXInMemory};
  return loader;
}

// Managed alone becomes system memory; managed with write-only just loses the managed bit and so
// falls to the default pool. Options without the managed bit come back unchanged.
uint32_t MoveOffManaged(uint32_t options, uint32_t managed, uint32_t systemMemory, uint32_t writeOnlyOrDynamic) {
  if ((options & managed) == 0) return options;
  options &= ~managed;
  if ((options & writeOnlyOrDynamic) == 0) options |= systemMemory;
  return options;
}

constexpr uint32_t kVertexPoolBits = D3DXMESH_VB_SYSTEMMEM | D3DXMESH_VB_MANAGED;
constexpr uint32_t kIndexPoolBits = D3DXMESH_IB_SYSTEMMEM | D3DXMESH_IB_MANAGED;

}  // namespace

MeshHierarchyLoader CurrentMeshHierarchyLoader() { return Current().load(); }

MeshHierarchyLoader ReplaceMeshHierarchyLoader(MeshHierarchyLoader loader) {
  // The exchange is atomic, so the loader returned is exactly the one this call replaced.
  return Current().exchange(loader ? loader : &D3DXLoadMeshHierarchyFromXInMemory);
}

uint32_t MeshLoadOptions(uint32_t callerOptions) {
  uint32_t options = MoveOffManaged(callerOptions, D3DXMESH_VB_MANAGED, D3DXMESH_VB_SYSTEMMEM,
                                    D3DXMESH_VB_WRITEONLY | D3DXMESH_VB_DYNAMIC);
  return MoveOffManaged(options, D3DXMESH_IB_MANAGED, D3DXMESH_IB_SYSTEMMEM,
                        D3DXMESH_IB_WRITEONLY | D3DXMESH_IB_DYNAMIC);
}

// Adds system memory only to a buffer that has no pool bit: options of 0 gain both bits, and a
// vertex buffer already in system memory gains just the index bit.
uint32_t SystemMemoryRetryOptions(uint32_t options) {
  const bool vertexPool = (options & kVertexPoolBits) != 0;
  const bool indexPool = (options & kIndexPoolBits) != 0;
  if (vertexPool && indexPool) return 0;
  if (vertexPool) return options | D3DXMESH_IB_SYSTEMMEM;
  options |= D3DXMESH_VB_SYSTEMMEM;
  if (!indexPool) options |= D3DXMESH_IB_SYSTEMMEM;
  return options;
}
