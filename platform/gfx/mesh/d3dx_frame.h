#pragma once
// Frame hierarchies: named frames with a transformation, a chain of mesh containers, a next
// sibling and a first child. Who allocates frames and containers (and what they carry beyond
// these fields) is the allocate-hierarchy object's business; these helpers only walk the tree.
#include <cstdint>

#include "platform/gfx/animation/d3dx_animation_controller.h"
#include "platform/gfx/mesh/d3dx_skin_info.h"

enum D3DXMESHDATATYPE : uint32_t {
  D3DXMESHTYPE_MESH = 1,
  D3DXMESHTYPE_PMESH = 2,
  D3DXMESHTYPE_PATCHMESH = 3,
};

struct D3DXMESHDATA {
  D3DXMESHDATATYPE Type;
  ID3DXMesh* pMesh;
};

struct D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  char* pTextureFilename;
};

// Effect instances of a file's materials; the loaders here give none, so only the shape is kept.
struct D3DXEFFECTINSTANCE {
  char* pEffectFilename;
  uint32_t NumDefaults;
  void* pDefaults;
};

struct D3DXMESHCONTAINER {
  char* Name;
  D3DXMESHDATA MeshData;
  D3DXMATERIAL* pMaterials;
  D3DXEFFECTINSTANCE* pEffects;
  uint32_t NumMaterials;
  uint32_t* pAdjacency;
  ID3DXSkinInfo* pSkinInfo;
  D3DXMESHCONTAINER* pNextMeshContainer;
};

struct D3DXFRAME {
  char* Name;
  D3DXMATRIX TransformationMatrix;
  D3DXMESHCONTAINER* pMeshContainer;
  D3DXFRAME* pFrameSibling;
  D3DXFRAME* pFrameFirstChild;
};

class ID3DXAllocateHierarchy {
 public:
  virtual HRESULT CreateFrame(const char* name, D3DXFRAME** newFrame) = 0;
  virtual HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData,
                                      const D3DXMATERIAL* materials,
                                      const D3DXEFFECTINSTANCE* effectInstances,
                                      uint32_t numMaterials, const uint32_t* adjacency,
                                      ID3DXSkinInfo* skinInfo,
                                      D3DXMESHCONTAINER** newMeshContainer) = 0;
  virtual HRESULT DestroyFrame(D3DXFRAME* frame) = 0;
  virtual HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* meshContainer) = 0;

 protected:
  ~ID3DXAllocateHierarchy() = default;
};

// Destroys the frame, its siblings and all their descendants with their container chains
// (containers first, children before their parent), through `allocator`.
HRESULT D3DXFrameDestroy(D3DXFRAME* frameRoot, ID3DXAllocateHierarchy* allocator);
// The first frame named exactly `name` (a null name finds an unnamed frame): the frame, then its
// children, then its siblings.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* frameRoot, const char* name);
// Registers the transformation matrix of every named frame whose name an animation of the
// controller's sets carries as the output of that name.
HRESULT D3DXFrameRegisterNamedMatrices(D3DXFRAME* frameRoot, ID3DXAnimationController* controller);
