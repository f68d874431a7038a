/*
 * Routes mesh creation through one process-wide atomic function pointer, which a scoped object
 * exchanges on entry and puts back on exit.
 */
#include "platform/gfx/mesh_load/loaded_mesh_creation.h"

#include <atomic>

namespace gfx_mesh_load {
namespace {

std::atomic<LoadedMeshCreator> g_creator{&D3DXCreateMeshFVF};

}  // namespace

HRESULT CreateLoadedMesh(uint32_t numFaces, uint32_t numVertices, uint32_t options, uint32_t fvf,
                         IDirect3DDevice9Ex* device, ID3DXMesh** mesh) {
  return g_creator.load()(numFaces, numVertices, options, fvf, device, mesh);
}

// A null creator selects D3DXCreateMeshFVF. Nested scopes must end in reverse order, as each
// restores the pointer it displaced.
ScopedLoadedMeshCreator::ScopedLoadedMeshCreator(LoadedMeshCreator creator)
    : previous_(g_creator.exchange(creator ? creator : &D3DXCreateMeshFVF)) {}

ScopedLoadedMeshCreator::~ScopedLoadedMeshCreator() { g_creator.store(previous_); }

}  // namespace gfx_mesh_load
