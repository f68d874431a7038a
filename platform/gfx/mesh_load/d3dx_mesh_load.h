#pragma once
// Meshes and frame hierarchies read from X files in memory. The hierarchy loader builds frames
// and mesh containers through the caller's allocate-hierarchy object, hands data objects it does
// not know itself to the caller's user-data object, and builds one animation controller from the
// file's animation sets.
#include <cstdint>

#include "platform/gfx/mesh/d3dx_frame.h"
#include "platform/gfx/xfile/xfile.h"

class IDirect3DDevice9Ex;

class ID3DXLoadUserData {
 public:
  // A top-level data object that is not a frame, mesh, animation set or template.
  virtual HRESULT LoadTopLevelData(ID3DXFileData* childData) = 0;
  // A child data object of a frame that is not a frame, mesh or transformation matrix.
  virtual HRESULT LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* childData) = 0;
  // A child data object of a mesh that is none of the standard mesh parts.
  virtual HRESULT LoadMeshChildData(D3DXMESHCONTAINER* meshContainer,
                                    ID3DXFileData* childData) = 0;

 protected:
  ~ID3DXLoadUserData() = default;
};

// `userDataLoader` and `animController` may be null. On failure nothing the allocator built
// is left behind and both out slots are null.
// Frames and meshes without a name are created with the name "". Meshes at the top level hang
// in one unnamed frame the loader makes; top-level frames follow the first as its siblings in
// file order. The controller (only when the file has animation sets) has room for one output
// per frame, every set, 2 tracks and 30 events; track 0 holds the first set. Bad data gives
// D3DXFERR_BADFILE with one log line; failures of the device, the allocator or the hooks come
// back unchanged.
HRESULT D3DXLoadMeshHierarchyFromXInMemory(const void* memory, uint32_t sizeOfMemory,
                                           uint32_t meshOptions, IDirect3DDevice9Ex* device,
                                           ID3DXAllocateHierarchy* allocator,
                                           ID3DXLoadUserData* userDataLoader,
                                           D3DXFRAME** frameHierarchy,
                                           ID3DXAnimationController** animController);

// All meshes of the file joined into one, in world space of their frames. Every out pointer
// but `mesh` may be null. `materials` holds one D3DXMATERIAL per material of each mesh in turn
// (one grey material for a mesh that has none) with the texture names inside the same buffer;
// no effect instances are given (`effectInstances` is set to null).
HRESULT D3DXLoadMeshFromXInMemory(const void* memory, uint32_t sizeOfMemory, uint32_t options,
                                  IDirect3DDevice9Ex* device, ID3DXBuffer** adjacency,
                                  ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                  uint32_t* numMaterials, ID3DXMesh** mesh);
