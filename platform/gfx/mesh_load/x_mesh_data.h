#pragma once
// What a Mesh data object and its standard children say, checked and triangulated, before any
// mesh is made of it. Vertex numbers here are the file's position indices.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/xfile/xfile.h"

namespace gfx_mesh_load {

// One corner of a triangle: its position and, when the mesh has normals, its normal.
struct XMeshCorner {
  uint32_t position = 0;
  uint32_t normal = 0;
};

struct XMeshMaterial {
  D3DMATERIAL9 material{};
  bool hasTexture = false;
  std::string texture;
};

struct XSkinBone {
  std::string name;
  std::vector<uint32_t> vertices;
  std::vector<float> weights;
  D3DXMATRIX offset;
};

struct XMeshData {
  std::string name;
  std::vector<D3DXVECTOR3> positions;
  std::vector<D3DXVECTOR3> normals;  // empty without MeshNormals
  std::vector<std::array<float, 2>> textureCoords;  // empty or one per position
  std::vector<D3DCOLOR> colors;  // empty or one per position
  // Polygons as fans: (0,1,2), (0,2,3), ...
  std::vector<std::array<XMeshCorner, 3>> triangles;
  std::vector<uint32_t> triangleAttributes;  // one per triangle, below materials.size() (or 0)
  std::vector<XMeshMaterial> materials;
  std::vector<XSkinBone> bones;
  // Children that are none of the standard mesh parts, in file order.
  std::vector<ComPtr<ID3DXFileData>> otherChildren;
};

// False (logged) when any count, index or size of the mesh or its parts is out of range.
bool ReadXMesh(ID3DXFileData* meshObject, XMeshData& mesh);

}  // namespace gfx_mesh_load
