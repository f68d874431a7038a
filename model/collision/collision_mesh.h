#pragma once
// The walk collision mesh: the floor faces of an X-file mesh with their neighbours, planes and
// edge normals, and the outlines of the floor with the kind of each corner, kept in plain arrays
// for the walker queries. Every live mesh is listed; the most recently loaded one is current.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/gfx/mesh/d3dx_frame.h"
#include "platform/gfx/mesh/d3dx_mesh.h"

struct SFaceInfo {
  D3DXVECTOR3 normal;
  D3DXVECTOR3 edgeNormal[3];
};

struct SPointInfo {
  float cornerValue;
  float angleIn;
  float angleOut;
  D3DXVECTOR3 backDir;
  D3DXVECTOR3 outDir;
  uint16_t previous;
  uint16_t next;
  int32_t face;
  int32_t edge;
  D3DXVECTOR3 normalIn;
  D3DXVECTOR3 normalOut;
};

// Lists the owning scene keeps with the mesh; the collision code only empties them.
struct SCollisionSceneLists {
  std::vector<uint32_t> lists[4];
};

// A face is floor when its normal's y lies above this: cos of the single-precision pi/2.
inline constexpr float kWalkableSlopeLimit = -4.3711388e-8f;
inline constexpr uint16_t kNoOutlineVertex = 0xFFFF;

class CollisionMesh {
 public:
  CollisionMesh();
  ~CollisionMesh();
  CollisionMesh(const CollisionMesh&) = delete;
  CollisionMesh& operator=(const CollisionMesh&) = delete;

  int32_t AddRef() { return ++refCount; }
  // Destroys the mesh when the count reaches 0.
  int32_t Release();

  uint32_t FaceCount() const { return static_cast<uint32_t>(indices.size() / 3); }
  bool IsFace(int32_t face) const { return face >= 0 && static_cast<uint32_t>(face) < FaceCount(); }
  bool IsBorderEdge(uint32_t face, uint32_t edge) const { return adjacency[face * 3 + edge] >= FaceCount(); }
  const D3DXVECTOR3& Corner(uint32_t face, uint32_t corner) const {
    return positions[indices[face * 3 + corner % 3]];
  }
  // Empties every array and lets go of what the scene kept with the mesh.
  void Clear();

  // Scratch of the searches: no face or edge visited, no best distance yet.
  void ResetSearch();
  bool TestAndMarkFace(uint32_t face);
  bool TestAndMarkEdge(uint32_t face, uint32_t edge);

  int32_t refCount = 1;
  std::string name;
  std::vector<D3DXATTRIBUTERANGE> attributeRanges;
  std::vector<D3DXMATERIAL> materials;  // texture names are not kept
  std::vector<uint16_t> indices;
  std::vector<uint32_t> adjacency;
  std::vector<D3DXVECTOR3> positions;
  std::vector<D3DXVECTOR3> normals;
  std::vector<uint32_t> visited;
  std::vector<D3DXVECTOR3> faceCentres;
  std::vector<D3DXVECTOR3> faceBoxCentres;
  std::vector<float> faceRadii;
  std::vector<SFaceInfo> faceInfos;
  std::vector<D3DXPLANE> facePlanes;
  std::vector<SPointInfo> pointInfos;
  std::vector<std::vector<uint16_t>> floorFacesByMaterial;
  std::vector<std::vector<uint16_t>> facesByMaterial;
  std::vector<int32_t> faceMaterials;
  float bestDistance = 0.0f;
  // Pending faces of a flood, sized with the faces so that a flood never allocates.
  std::vector<uint32_t> floodStack;
  ComPtr<IDirect3DTexture9> texture;
  int32_t sceneValues[2] = {64, 64};
  SCollisionSceneLists sceneLists;
};

// The mesh loaded last that still lives, or null.
CollisionMesh* CurrentCollisionMesh();
void MakeCollisionMeshCurrent(CollisionMesh* mesh);
