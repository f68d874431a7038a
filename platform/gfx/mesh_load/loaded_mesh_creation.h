#pragma once
// Every mesh the X-file loaders make is made here. Our meshes keep their data in memory and
// never ask the device for buffers, so a device that runs out of video memory cannot be seen
// through them: tests put a creator of their own in place to give the loaders that answer.
#include <cstdint>

#include "platform/gfx/mesh/d3dx_mesh.h"

namespace gfx_mesh_load {

using LoadedMeshCreator = HRESULT (*)(uint32_t numFaces, uint32_t numVertices, uint32_t options, uint32_t fvf,
                                      IDirect3DDevice9Ex* device, ID3DXMesh** mesh);

HRESULT CreateLoadedMesh(uint32_t numFaces, uint32_t numVertices, uint32_t options, uint32_t fvf,
                         IDirect3DDevice9Ex* device, ID3DXMesh** mesh);

// Puts `creator` in place for as long as it lives (D3DXCreateMeshFVF again afterwards).
class ScopedLoadedMeshCreator {
 public:
  explicit ScopedLoadedMeshCreator(LoadedMeshCreator creator);
  ~ScopedLoadedMeshCreator();
  ScopedLoadedMeshCreator(const ScopedLoadedMeshCreator&) = delete;
  ScopedLoadedMeshCreator& operator=(const ScopedLoadedMeshCreator&) = delete;

 private:
  LoadedMeshCreator previous_;
};

}  // namespace gfx_mesh_load
