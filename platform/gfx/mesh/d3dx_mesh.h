#pragma once
// Meshes: triangles over one vertex buffer (laid out by a declaration or an FVF), 16- or 32-bit
// indices, one attribute (subset id) per face and the attribute table of the ranges of faces that
// share an id. The data lives in memory; a subset is drawn through the device it was made for.
// Index, attribute and vertex counts that do not fit one another are refused, never read.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/d3d9/unknown.h"

class ID3DXBuffer;

inline constexpr uint32_t D3DXMESH_32BIT = 0x001;
inline constexpr uint32_t D3DXMESH_VB_SYSTEMMEM = 0x010;
inline constexpr uint32_t D3DXMESH_VB_MANAGED = 0x020;
inline constexpr uint32_t D3DXMESH_VB_WRITEONLY = 0x040;
inline constexpr uint32_t D3DXMESH_VB_DYNAMIC = 0x080;
inline constexpr uint32_t D3DXMESH_IB_SYSTEMMEM = 0x100;
inline constexpr uint32_t D3DXMESH_IB_MANAGED = 0x200;
inline constexpr uint32_t D3DXMESH_IB_WRITEONLY = 0x400;
inline constexpr uint32_t D3DXMESH_IB_DYNAMIC = 0x800;
inline constexpr uint32_t D3DXMESH_SYSTEMMEM = D3DXMESH_VB_SYSTEMMEM | D3DXMESH_IB_SYSTEMMEM;
inline constexpr uint32_t D3DXMESH_MANAGED = D3DXMESH_VB_MANAGED | D3DXMESH_IB_MANAGED;

inline constexpr uint32_t D3DXMESHOPT_ATTRSORT = 0x02000000;

// Elements of a declaration a mesh keeps, end marker included.
inline constexpr uint32_t MAX_FVF_DECL_SIZE = MAXD3DDECLLENGTH + 1;

// Faces and vertices one mesh may have; more is E_OUTOFMEMORY.
inline constexpr uint32_t kMaxMeshFaces = 1u << 24;
inline constexpr uint32_t kMaxMeshVertices = 1u << 24;
// Bytes of vertex data one mesh may hold; more is E_OUTOFMEMORY.
inline constexpr uint64_t kMaxMeshBytes = uint64_t{1} << 30;

struct D3DXATTRIBUTERANGE {
  uint32_t AttribId;
  uint32_t FaceStart;
  uint32_t FaceCount;
  uint32_t VertexStart;
  uint32_t VertexCount;
};

struct D3DXINTERSECTINFO {
  uint32_t FaceIndex;
  float U;
  float V;
  float Dist;
};

class ID3DXMesh : public IUnknown {
 public:
  // Draws the faces of every range with this attribute id (nothing when there is none).
  virtual HRESULT DrawSubset(uint32_t attribId) = 0;
  virtual uint32_t GetNumFaces() = 0;
  virtual uint32_t GetNumVertices() = 0;
  // 0 when the declaration has no FVF equivalent.
  virtual uint32_t GetFVF() = 0;
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
  virtual uint32_t GetNumBytesPerVertex() = 0;
  virtual uint32_t GetOptions() = 0;
  // May give null: meshes made without a device serve everything but DrawSubset.
  virtual HRESULT GetDevice(IDirect3DDevice9Ex** device) = 0;

  virtual HRESULT CloneMeshFVF(uint32_t options, uint32_t fvf, IDirect3DDevice9Ex* device,
                               ID3DXMesh** clone) = 0;
  // Elements of the new layout that the source has (same usage and index) are copied, the rest
  // are zero.
  virtual HRESULT CloneMesh(uint32_t options, const D3DVERTEXELEMENT9* declaration,
                            IDirect3DDevice9Ex* device, ID3DXMesh** clone) = 0;

  virtual HRESULT LockVertexBuffer(uint32_t flags, void** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  // uint16_t indices, or uint32_t ones with D3DXMESH_32BIT.
  virtual HRESULT LockIndexBuffer(uint32_t flags, void** data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  virtual HRESULT LockAttributeBuffer(uint32_t flags, uint32_t** data) = 0;
  // After a lock without D3DLOCK_READONLY the attribute table is rebuilt from the runs of equal
  // ids, as sorted attributes give it (with the indices as they are then).
  virtual HRESULT UnlockAttributeBuffer() = 0;

  // With `table` null only the size is given.
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, uint32_t* size) = 0;
  virtual HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, uint32_t size) = 0;
  // Only D3DXMESHOPT_ATTRSORT: faces are ordered by attribute (stably) and the table rebuilt.
  // `faceRemap` (optional) receives the old face index of each new face.
  virtual HRESULT OptimizeInplace(uint32_t flags, const uint32_t* adjacencyIn,
                                  uint32_t* adjacencyOut, uint32_t* faceRemap,
                                  ID3DXBuffer** vertexRemap) = 0;

  // Three entries per face: the face across each edge (v0-v1, v1-v2, v2-v0), 0xFFFFFFFF for none.
  // Vertices at the same position count as one. Only an epsilon of 0 is offered.
  virtual HRESULT GenerateAdjacency(float epsilon, uint32_t* adjacency) = 0;
};
using ID3DXBaseMesh = ID3DXMesh;

HRESULT D3DXCreateMesh(uint32_t numFaces, uint32_t numVertices, uint32_t options,
                       const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9Ex* device,
                       ID3DXMesh** mesh);
HRESULT D3DXCreateMeshFVF(uint32_t numFaces, uint32_t numVertices, uint32_t options, uint32_t fvf,
                          IDirect3DDevice9Ex* device, ID3DXMesh** mesh);

// Declaration helpers.
HRESULT D3DXDeclaratorFromFVF(uint32_t fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);
HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, uint32_t* fvf);
uint32_t D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, uint32_t stream);
uint32_t D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration);

// Geometry of meshes (the bounds of positions are with the math helpers).
// Vertex normals from the faces around each vertex (weighted by the face's angle there).
// Vertices are shared by index; the adjacency is accepted and not needed.
HRESULT D3DXComputeNormals(ID3DXBaseMesh* mesh, const uint32_t* adjacency);
// Tangents (and binormals, unless `binormalIndex` is D3DX_DEFAULT) from texture coordinate set
// `textureStage`, written to the TANGENT and BINORMAL elements of those usage indices.
inline constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFF;
HRESULT D3DXComputeTangent(ID3DXMesh* mesh, uint32_t textureStage, uint32_t tangentIndex,
                           uint32_t binormalIndex, uint32_t wrap, const uint32_t* adjacency);
// The nearest face of the subset that the ray meets (in front of its start). `u`, `v` are the
// barycentric weights of vertices 1 and 2. `allHits` and `countOfHits` may be null.
HRESULT D3DXIntersectSubset(ID3DXBaseMesh* mesh, uint32_t attribId, const D3DXVECTOR3* rayPos,
                            const D3DXVECTOR3* rayDir, bool* hit, uint32_t* faceIndex, float* u,
                            float* v, float* distance, ID3DXBuffer** allHits,
                            uint32_t* countOfHits);
