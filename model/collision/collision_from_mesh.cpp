/*
 * Copies what a collision mesh needs out of a D3DX mesh into plain arrays and starts the
 * derivation passes. SetCollisionFromMesh empties the target, lets CopyMesh fill it and then runs
 * CreateFaceInfo and CreatePointInfo on it. The order inside CopyMesh matters, because the size
 * checks guard the 16-bit indices and the adjacency feeds the normals. A failed step leaves the
 * target cleared.
 */
#include <cstring>

#include "model/collision/collision_load.h"
#include "model/collision/collision_log.h"
#include "vlib/text/error_text.h"

namespace {

constexpr const char* kFromMeshOperation = "SetCollisionFromMesh";
// Faces are listed and vertices named in 16 bits.
constexpr uint32_t kMaxCollisionElements = 0x10000;

HRESULT Failed(HRESULT result) {
  LogCollision(kFromMeshOperation, GetErrorText(static_cast<uint32_t>(result)));
  return result;
}

HRESULT Invalid() {
  LogCollision(kFromMeshOperation, "invalid mesh-data.");
  return E_FAIL;
}

// Three floats at the element of this usage (index 0) of every vertex.
HRESULT ReadVertexElement(ID3DXMesh* mesh, uint8_t usage, std::vector<D3DXVECTOR3>& out) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  HRESULT result = mesh->GetDeclaration(declaration);
  if (FAILED(result)) return result;
  const D3DVERTEXELEMENT9* element = declaration;
  while (element->Stream != 0xFF && !(element->Usage == usage && element->UsageIndex == 0)) ++element;
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  // The declaration ends with stream 0xFF, so stopping there means the element is absent. The
  // second test keeps the 12 bytes read inside the vertex: offset 12 fits a stride of 24 but not
  // one of 20.
  if (element->Stream == 0xFF || uint32_t{element->Offset} + sizeof(D3DXVECTOR3) > stride) return E_FAIL;
  const uint8_t* vertices = nullptr;
  result = mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(const_cast<uint8_t**>(&vertices)));
  if (FAILED(result)) return result;
  out.resize(mesh->GetNumVertices());
  for (size_t v = 0; v < out.size(); ++v) std::memcpy(&out[v], vertices + v * stride + element->Offset, sizeof out[v]);
  mesh->UnlockVertexBuffer();
  return D3D_OK;
}

// False when an index names no vertex.
HRESULT CopyIndices(ID3DXMesh* mesh, std::vector<uint16_t>& indices) {
  const void* data = nullptr;
  HRESULT result = mesh->LockIndexBuffer(D3DLOCK_READONLY, const_cast<void**>(&data));
  if (FAILED(result)) return Failed(result);
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  const uint32_t vertices = mesh->GetNumVertices();
  indices.resize(size_t{mesh->GetNumFaces()} * 3);
  bool valid = true;
  // The loop ends at the first bad index instead of returning, so that the buffer is unlocked on
  // that path too.
  for (size_t i = 0; i < indices.size() && valid; ++i) {
    const uint32_t index = wide ? static_cast<const uint32_t*>(data)[i] : static_cast<const uint16_t*>(data)[i];
    valid = index < vertices;
    // Narrowing loses nothing for a valid index: CopyMesh lets at most 65536 vertices through, so
    // the highest index is 65535.
    indices[i] = static_cast<uint16_t>(index);
  }
  mesh->UnlockIndexBuffer();
  return valid ? D3D_OK : Invalid();
}

HRESULT CopyAttributeTable(ID3DXMesh* mesh, std::vector<D3DXATTRIBUTERANGE>& ranges) {
  uint32_t size = 0;
  // The first call, with no array, only asks for the count. A mesh without a table is no failure
  // here and leaves the ranges empty.
  HRESULT result = mesh->GetAttributeTable(nullptr, &size);
  if (FAILED(result) || size == 0) return result;
  ranges.resize(size);
  return mesh->GetAttributeTable(ranges.data(), &size);
}

HRESULT ComputeVertexNormals(ID3DXMesh* mesh, CollisionMesh* collision) {
  ComPtr<IDirect3DDevice9Ex> device;
  HRESULT result = mesh->GetDevice(device.put());
  if (FAILED(result)) return result;
  ComPtr<ID3DXMesh> clone;
  // The clone adds room for normals, which the source may lack, and leaves the source unchanged.
  result = mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_NORMAL, device.get(), clone.put());
  if (FAILED(result)) return result;
  result = D3DXComputeNormals(clone.get(), collision->adjacency.data());
  if (FAILED(result)) return result;
  return ReadVertexElement(clone.get(), D3DDECLUSAGE_NORMAL, collision->normals);
}

HRESULT CopyMesh(CollisionMesh* collision, ID3DXMesh* mesh, const D3DXMATERIAL* materials, uint32_t materialCount) {
  const uint32_t vertices = mesh->GetNumVertices();
  const uint32_t faces = mesh->GetNumFaces();
  HRESULT result = CopyAttributeTable(mesh, collision->attributeRanges);
  if (FAILED(result)) return Failed(result);
  if (vertices == 0 || faces == 0 || vertices > kMaxCollisionElements || faces > kMaxCollisionElements)
    return Invalid();
  if (materials) {
    collision->materials.assign(materials, materials + materialCount);
    // The names point into memory of the caller, which may be freed before the collision mesh.
    for (D3DXMATERIAL& material : collision->materials) material.pTextureFilename = nullptr;
  }
  if (FAILED(result = CopyIndices(mesh, collision->indices))) return result;
  collision->adjacency.resize(size_t{faces} * 3);
  // With epsilon 0, corners join only at equal positions. An edge without a neighbour gets
  // 0xFFFFFFFF, which IsBorderEdge recognises as not below the face count.
  if (FAILED(result = mesh->GenerateAdjacency(0.0f, collision->adjacency.data()))) return Failed(result);
  collision->visited.assign(faces, 0u);
  collision->faceMaterials.assign(faces, 0);
  // Room for a starting face and one push across each of the three edges of every face.
  collision->floodStack.resize(size_t{faces} * 3 + 1);
  if (FAILED(result = ReadVertexElement(mesh, D3DDECLUSAGE_POSITION, collision->positions))) return Failed(result);
  if (FAILED(result = ComputeVertexNormals(mesh, collision))) return Failed(result);
  return D3D_OK;
}

}  // namespace

HRESULT SetCollisionFromMesh(CollisionMesh* collision, ID3DXMesh* mesh, const D3DXMATERIAL* materials,
                             uint32_t materialCount) {
  collision->Clear();
  HRESULT result = CopyMesh(collision, mesh, materials, materialCount);
  if (SUCCEEDED(result)) {
    // Both passes run so that each names its own trouble.
    const bool faces = CreateFaceInfo(collision);
    const bool points = CreatePointInfo(collision);
    if (!faces || !points) result = E_FAIL;
  }
  if (FAILED(result)) collision->Clear();
  return result;
}
