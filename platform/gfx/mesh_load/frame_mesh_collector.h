#pragma once
// An allocate-hierarchy object that keeps every frame and mesh container itself (with copies of
// the names, materials and texture names it is given) for as long as it lives, so that the
// joined-mesh loader can read a hierarchy without an allocator of the caller's.
#include <deque>
#include <string>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"

namespace gfx_mesh_load {

struct CollectedMaterial {
  D3DMATERIAL9 material{};
  bool hasTexture = false;
  std::string texture;
};

class FrameMeshCollector final : public ID3DXAllocateHierarchy {
 public:
  FrameMeshCollector() = default;
  FrameMeshCollector(const FrameMeshCollector&) = delete;
  FrameMeshCollector& operator=(const FrameMeshCollector&) = delete;

  HRESULT CreateFrame(const char* name, D3DXFRAME** newFrame) override;
  HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE* effectInstances, uint32_t numMaterials,
                              const uint32_t* adjacency, ID3DXSkinInfo* skinInfo,
                              D3DXMESHCONTAINER** newMeshContainer) override;
  // Everything lives until the collector goes.
  HRESULT DestroyFrame(D3DXFRAME*) override { return D3D_OK; }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER*) override { return D3D_OK; }

  // The materials given with a container this collector made.
  const std::vector<CollectedMaterial>& MaterialsOf(const D3DXMESHCONTAINER* container) const;

 private:
  struct Container {
    D3DXMESHCONTAINER header{};
    std::string name;
    ComPtr<ID3DXMesh> mesh;
    std::vector<CollectedMaterial> materials;
  };
  struct Frame {
    D3DXFRAME header{};
    std::string name;
  };
  std::deque<Frame> frames_;
  std::deque<Container> containers_;
};

}  // namespace gfx_mesh_load
