#pragma once
// The allocation hooks of one load: frames and mesh containers of a model, with each
// container's materials, textures and material names. Before the hierarchy is read, a pass over
// the file collects the material names of every mesh (by the mesh's name).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"

class D3DObject;

struct MaterialNameList {
  std::string meshName;
  std::vector<std::string> names;
};

class AllocateHierarchy final : public ID3DXAllocateHierarchy {
 public:
  // `object` may be null when the hooks only destroy.
  explicit AllocateHierarchy(D3DObject* object) : object_(object) {}

  HRESULT LoadMaterialNames(const void* data, size_t size);
  const std::vector<MaterialNameList>& materialNameLists() const { return lists_; }

  HRESULT CreateFrame(const char* name, D3DXFRAME** newFrame) override;
  HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData,
                              const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE* effectInstances,
                              uint32_t numMaterials, const uint32_t* adjacency, ID3DXSkinInfo* skinInfo,
                              D3DXMESHCONTAINER** newMeshContainer) override;
  HRESULT DestroyFrame(D3DXFRAME* frame) override;
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* meshContainer) override;

 private:
  const MaterialNameList* ListFor(const char* meshName) const;

  D3DObject* object_;
  std::vector<MaterialNameList> lists_;
};
