#pragma once
// The user-data hooks of one load: the engine's own blocks in the X file (material names of a
// mesh, the object's base transform, the key tables of its animation sets).
#include "platform/gfx/mesh_load/d3dx_mesh_load.h"

class D3DObject;

class D3DObjLoadUserData final : public ID3DXLoadUserData {
 public:
  explicit D3DObjLoadUserData(D3DObject* object) : object_(object) {}

  HRESULT LoadTopLevelData(ID3DXFileData* childData) override;
  HRESULT LoadFrameChildData(D3DXFRAME*, ID3DXFileData*) override { return S_OK; }
  HRESULT LoadMeshChildData(D3DXMESHCONTAINER* meshContainer, ID3DXFileData* childData) override;

 private:
  D3DObject* object_;
};
