/*
 * Turns checked mesh data into a D3DX mesh with adjacency, material records and, when there are
 * bones, skin information. A plan of the final vertices and triangles is made first, without the
 * device, and its vertex count sizes both the mesh and the skin. Filling the buffers and spreading
 * the bone influences then follow that same plan, so vertex numbers agree everywhere. Positions,
 * normals and bone vertices are used as indices without a test, so the data must have been
 * range-checked before.
 */
#include "platform/gfx/mesh_load/x_mesh_builder.h"

#include <cstring>
#include <unordered_map>

#include "platform/gfx/mesh_load/loaded_mesh_creation.h"
#include "platform/gfx/mesh_load/xfile_data_reader.h"

namespace gfx_mesh_load {
namespace {

// Cannot be mistaken for a real normal, since a valid index is below a 32-bit count.
constexpr uint32_t kNoNormal = 0xFFFFFFFFu;
// Influences one skin may hold (all bones together).
constexpr uint64_t kMaxSkinInfluences = kMaxMeshVertices;

// Final vertices: the file's positions first, then a copy of a position for every other normal
// it is used with.
struct VertexPlan {
  std::vector<uint32_t> source;  // position of each vertex
  std::vector<uint32_t> normal;  // normal of each vertex (kNoNormal when unused or absent)
  std::vector<std::array<uint32_t, 3>> triangles;
};

// The first normal met at a position goes to the original vertex, and each further one gets a
// copy. With 8 positions, corner (5, normal 2) keeps vertex 5, a later (5, normal 7) makes vertex
// 8, and the next (5, normal 7) finds 8 again.
VertexPlan PlanVertices(const XMeshData& data) {
  VertexPlan plan;
  const auto positions = static_cast<uint32_t>(data.positions.size());
  plan.source.resize(positions);
  for (uint32_t i = 0; i < positions; ++i) plan.source[i] = i;
  plan.normal.assign(positions, kNoNormal);
  std::unordered_map<uint64_t, uint32_t> copies;
  plan.triangles.reserve(data.triangles.size());
  for (const auto& triangle : data.triangles) {
    std::array<uint32_t, 3> corners{};
    for (int c = 0; c < 3; ++c) {
      const XMeshCorner& corner = triangle[c];
      uint32_t vertex = corner.position;
      if (!data.normals.empty()) {
        if (plan.normal[vertex] == kNoNormal) {
          plan.normal[vertex] = corner.normal;
        } else if (plan.normal[vertex] != corner.normal) {
          // Position in the high half and normal in the low half, so different pairs cannot share
          // a key: position 2 with normal 3 gives 0x0000000200000003.
          const uint64_t key = (uint64_t{corner.position} << 32) | corner.normal;
          // Offers the next free vertex number. If the pair is known, the map keeps its old number
          // and nothing is appended.
          auto [found, added] = copies.emplace(key, static_cast<uint32_t>(plan.source.size()));
          if (added) {
            plan.source.push_back(corner.position);
            plan.normal.push_back(corner.normal);
          }
          vertex = found->second;
        }
      }
      corners[c] = vertex;
    }
    plan.triangles.push_back(corners);
  }
  return plan;
}

// The flags must match the parts FillVertices writes, as both test the same arrays for being
// empty.
uint32_t MeshFvf(const XMeshData& data) {
  uint32_t fvf = D3DFVF_XYZ;
  if (!data.normals.empty()) fvf |= D3DFVF_NORMAL;
  if (!data.colors.empty()) fvf |= D3DFVF_DIFFUSE;
  if (!data.textureCoords.empty()) fvf |= D3DFVF_TEX1;
  return fvf;
}

// Writes the parts in the order the vertex format fixes: position, normal, colour, texture
// coordinates. With all four present that is 12 + 12 + 4 + 8 = 36 bytes.
void FillVertices(const XMeshData& data, const VertexPlan& plan, uint32_t stride, uint8_t* out) {
  for (size_t v = 0; v < plan.source.size(); ++v, out += stride) {
    // Colours and texture coordinates belong to the position, so copies repeat them; only the
    // normal is looked up by final vertex.
    const uint32_t p = plan.source[v];
    uint8_t* at = out;
    std::memcpy(at, &data.positions[p].x, 12);
    at += 12;
    if (!data.normals.empty()) {
      // A position that no triangle uses never received a normal and gets a zero one.
      const D3DXVECTOR3 normal = plan.normal[v] == kNoNormal ? D3DXVECTOR3(0, 0, 0) : data.normals[plan.normal[v]];
      std::memcpy(at, &normal.x, 12);
      at += 12;
    }
    if (!data.colors.empty()) {
      std::memcpy(at, &data.colors[p], 4);
      at += 4;
    }
    if (!data.textureCoords.empty()) std::memcpy(at, data.textureCoords[p].data(), 8);
  }
}

// Each buffer is unlocked before the next is locked, so a failing lock leaves no earlier one held.
HRESULT FillMesh(const XMeshData& data, const VertexPlan& plan, ID3DXMesh* mesh) {
  void* vertices = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(0, &vertices);
  if (FAILED(hr)) return hr;
  FillVertices(data, plan, mesh->GetNumBytesPerVertex(), static_cast<uint8_t*>(vertices));
  mesh->UnlockVertexBuffer();

  void* indices = nullptr;
  hr = mesh->LockIndexBuffer(0, &indices);
  if (FAILED(hr)) return hr;
  // The index width is taken from the created mesh, not from the vertex count.
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  for (size_t t = 0; t < plan.triangles.size(); ++t)
    for (int c = 0; c < 3; ++c) {
      if (wide)
        static_cast<uint32_t*>(indices)[t * 3 + c] = plan.triangles[t][c];
      else
        static_cast<uint16_t*>(indices)[t * 3 + c] = static_cast<uint16_t>(plan.triangles[t][c]);
    }
  mesh->UnlockIndexBuffer();

  uint32_t* attributes = nullptr;
  hr = mesh->LockAttributeBuffer(0, &attributes);
  if (FAILED(hr)) return hr;
  // Needs one attribute per triangle, in plan order, which is the order of the data's triangles.
  std::copy(data.triangleAttributes.begin(), data.triangleAttributes.end(), attributes);
  return mesh->UnlockAttributeBuffer();
}

HRESULT BuildSkin(const XMeshData& data, const VertexPlan& plan, uint32_t fvf, ComPtr<ID3DXSkinInfo>& skin) {
  const auto bones = static_cast<uint32_t>(data.bones.size());
  HRESULT hr = D3DXCreateSkinInfoFVF(static_cast<uint32_t>(plan.source.size()), fvf, bones, skin.put());
  if (FAILED(hr)) return hr;
  // Copies made for other normals move with the position they copy.
  std::vector<std::vector<uint32_t>> copiesOf(data.positions.size());
  // Copies are numbered from the position count upwards. With 8 positions, vertex 8 copied from 5
  // is listed under copiesOf[5].
  for (uint32_t v = static_cast<uint32_t>(data.positions.size()); v < plan.source.size(); ++v)
    copiesOf[plan.source[v]].push_back(v);
  // A file may name one split vertex many times over; the influences that makes are counted
  // before any is stored.
  uint64_t influences = 0;
  // A named vertex with two copies counts as three influences.
  for (const XSkinBone& bone : data.bones)
    for (uint32_t vertex : bone.vertices) influences += 1 + copiesOf[vertex].size();
  if (influences > kMaxSkinInfluences) {
    LogBadData("Mesh \"%s\": the skin holds %llu influences", data.name.c_str(),
               static_cast<unsigned long long>(influences));
    return D3DXFERR_BADFILE;
  }
  for (uint32_t b = 0; b < bones; ++b) {
    const XSkinBone& bone = data.bones[b];
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
    for (size_t i = 0; i < bone.vertices.size(); ++i) {
      vertices.push_back(bone.vertices[i]);
      weights.push_back(bone.weights[i]);
      // Copies get the same weight as their original; otherwise the mesh would tear along the
      // split when the bone moves.
      for (uint32_t copy : copiesOf[bone.vertices[i]]) {
        vertices.push_back(copy);
        weights.push_back(bone.weights[i]);
      }
    }
    if (FAILED(hr = skin->SetBoneName(b, bone.name.c_str())) ||
        FAILED(hr = skin->SetBoneOffsetMatrix(b, &bone.offset)) ||
        FAILED(hr = skin->SetBoneInfluence(b, static_cast<uint32_t>(vertices.size()), vertices.data(),
                                           weights.data())))
      return hr;
  }
  return D3D_OK;
}

}  // namespace

// After a failure the result may be partly filled, for instance with a mesh but no adjacency. The
// data is not const because the material records take mutable pointers to its texture names.
HRESULT BuildXMesh(XMeshData& data, uint32_t options, IDirect3DDevice9Ex* device, BuiltMesh& built) {
  const VertexPlan plan = PlanVertices(data);
  const uint32_t fvf = MeshFvf(data);
  const auto faces = static_cast<uint32_t>(plan.triangles.size());
  HRESULT hr = CreateLoadedMesh(faces, static_cast<uint32_t>(plan.source.size()), options, fvf, device,
                                built.mesh.put());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = FillMesh(data, plan, built.mesh.get()))) return hr;
  built.adjacency.assign(size_t{faces} * 3, 0xFFFFFFFFu);
  // Skipped without faces, when the adjacency array is empty.
  if (faces && FAILED(hr = built.mesh->GenerateAdjacency(0.0f, built.adjacency.data()))) return hr;
  built.materials.clear();
  for (XMeshMaterial& material : data.materials)
    built.materials.push_back({material.material, material.hasTexture ? material.texture.data() : nullptr});
  if (!data.bones.empty()) return BuildSkin(data, plan, fvf, built.skinInfo);
  return D3D_OK;
}

}  // namespace gfx_mesh_load
