// Every mesh of a file in the space of its frames, joined into one: the file's hierarchy is read
// into a collector, each mesh's positions go through its frame's combined matrix (normals
// through the inverse transpose), and each mesh's materials follow the ones before, its
// attribute ids moved past them. A mesh without materials gets one grey material, so that its
// faces do not take the material of another mesh. The vertex layout is the union of the meshes'
// layouts. No effect instances are given.
#include <cstring>
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/mesh_load/d3dx_mesh_load.h"
#include "platform/gfx/mesh_load/frame_mesh_collector.h"
#include "platform/gfx/mesh_load/loaded_mesh_creation.h"
#include "platform/gfx/mesh_load/material_buffer.h"

namespace gfx_mesh_load {
namespace {

// Join reads each part's indices as uint32_t, so the clones must have 32-bit indices whatever
// options the caller asked for.
constexpr uint32_t kPartOptions = D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT;

// Points into the collector's storage and is valid only while the collector lives.
struct PlacedMesh {
  const D3DXMESHCONTAINER* container;
  D3DXMATRIX world;
};

// Walks siblings in a loop and children by recursion. Vectors are rows here, so the frame's own
// matrix stands left of its parent's: a frame moved 5 along x under a parent moved 10 puts its
// meshes at 15. Siblings share `parent`, while children receive `world`.
void CollectPlacedMeshes(const D3DXFRAME* frame, const D3DXMATRIX& parent, std::vector<PlacedMesh>& out) {
  for (; frame; frame = frame->pFrameSibling) {
    const D3DXMATRIX world = frame->TransformationMatrix * parent;
    for (const D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) out.push_back({c, world});
    CollectPlacedMeshes(frame->pFrameFirstChild, world, out);
  }
}

// Turns a held pointer into a plain one for an out slot: the added reference survives the reset
// and belongs to the caller. Null stays null.
template <class T>
T* HandOver(ComPtr<T>& held) {
  T* object = held.get();
  if (object) object->AddRef();
  held.reset();
  return object;
}

CollectedMaterial GreyMaterial() {
  CollectedMaterial grey;
  grey.material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  return grey;
}

// Copies the placed meshes one after another into a single mesh, collecting their materials in the
// same order so that the shifted attribute ids index Materials(). That list is complete only after
// Join has succeeded, and Join is meant for one call, since the materials accumulate.
class MeshJoiner {
 public:
  MeshJoiner(const FrameMeshCollector& collector, std::vector<PlacedMesh> parts)
      : collector_(collector), parts_(std::move(parts)) {}

  HRESULT Join(uint32_t options, IDirect3DDevice9Ex* device, ComPtr<ID3DXMesh>& joined) {
    uint32_t fvf = D3DFVF_XYZ;
    // Summed in 64 bits so that a total beyond 32 bits reaches the limit check below instead of
    // wrapping; the casts to uint32_t come after that check.
    uint64_t faces = 0, vertices = 0;
    for (const PlacedMesh& part : parts_) {
      ID3DXMesh* mesh = part.container->MeshData.pMesh;
      fvf |= mesh->GetFVF();
      faces += mesh->GetNumFaces();
      vertices += mesh->GetNumVertices();
    }
    if (faces > kMaxMeshFaces || vertices > kMaxMeshVertices) return E_OUTOFMEMORY;
    HRESULT hr = CreateLoadedMesh(static_cast<uint32_t>(faces), static_cast<uint32_t>(vertices), options, fvf,
                                  device, joined.put());
    if (FAILED(hr)) return hr;
    uint8_t* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t* attributeData = nullptr;
    if (FAILED(hr = joined->LockVertexBuffer(0, reinterpret_cast<void**>(&vertexData)))) return hr;
    if (FAILED(hr = joined->LockIndexBuffer(0, &indexData))) return hr;
    if (FAILED(hr = joined->LockAttributeBuffer(0, &attributeData))) return hr;
    // Asked of the mesh as created, because this decides how its locked index buffer is written.
    const bool wideIndices = (joined->GetOptions() & D3DXMESH_32BIT) != 0;
    uint32_t vertexBase = 0, faceBase = 0;
    for (const PlacedMesh& part : parts_) {
      ComPtr<ID3DXMesh> copy;
      // Cloning into the common layout gives every part the same stride, so whole vertices can be
      // copied as bytes.
      if (FAILED(hr = part.container->MeshData.pMesh->CloneMeshFVF(kPartOptions, fvf, nullptr, copy.put()))) break;
      const uint32_t stride = copy->GetNumBytesPerVertex();
      const uint32_t partVertices = copy->GetNumVertices(), partFaces = copy->GetNumFaces();
      void* source = nullptr;
      if (FAILED(hr = copy->LockVertexBuffer(D3DLOCK_READONLY, &source))) break;
      // With 100 vertices already placed and a stride of 32, this part starts at byte 3200.
      uint8_t* target = vertexData + size_t{vertexBase} * stride;
      std::memcpy(target, source, size_t{partVertices} * stride);
      copy->UnlockVertexBuffer();
      PlaceVertices(target, partVertices, stride, (fvf & D3DFVF_NORMAL) != 0, part.world);

      uint32_t* indices = nullptr;
      if (FAILED(hr = copy->LockIndexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&indices)))) break;
      for (size_t i = 0; i < size_t{partFaces} * 3; ++i) {
        // Indices count from the part's own first vertex: after a first mesh of 24 vertices, index
        // 3 of the second becomes 27.
        const uint32_t index = indices[i] + vertexBase;
        if (wideIndices)
          static_cast<uint32_t*>(indexData)[size_t{faceBase} * 3 + i] = index;
        else
          static_cast<uint16_t*>(indexData)[size_t{faceBase} * 3 + i] = static_cast<uint16_t>(index);
      }
      copy->UnlockIndexBuffer();

      uint32_t* attributes = nullptr;
      if (FAILED(hr = copy->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) break;
      // Read before AddMaterials extends the list, so it is the position of this part's first
      // material. If earlier parts brought 2 materials, attribute id 1 here becomes 3.
      const auto materialBase = static_cast<uint32_t>(materials_.size());
      for (uint32_t f = 0; f < partFaces; ++f) attributeData[faceBase + f] = attributes[f] + materialBase;
      copy->UnlockAttributeBuffer();
      AddMaterials(part.container);
      vertexBase += partVertices;
      faceBase += partFaces;
    }
    // A break in the loop lands here too, so the joined mesh is unlocked in either case and hr
    // carries the failure out.
    joined->UnlockAttributeBuffer();
    joined->UnlockIndexBuffer();
    joined->UnlockVertexBuffer();
    return hr;
  }

  const std::vector<CollectedMaterial>& Materials() const { return materials_; }

 private:
  // Transforms vertices in place. It relies on the layout starting with three position floats and,
  // when there are normals, three normal floats at byte 12.
  static void PlaceVertices(uint8_t* vertices, uint32_t count, uint32_t stride, bool hasNormals,
                            const D3DXMATRIX& world) {
    // The inverse transpose keeps normals perpendicular under uneven scaling. With x doubled,
    // surface direction (1,-1,0) becomes (2,-1,0) and normal (1,1,0) becomes (0.5,1,0), whose dot
    // product is still 0. A matrix without an inverse, such as one that flattens an axis, falls
    // back to the world matrix.
    D3DXMATRIX normalMatrix;
    if (D3DXMatrixInverse(&normalMatrix, nullptr, &world))
      D3DXMatrixTranspose(&normalMatrix, &normalMatrix);
    else
      normalMatrix = world;
    for (uint32_t v = 0; v < count; ++v, vertices += stride) {
      D3DXVECTOR3 value;
      std::memcpy(&value.x, vertices, 12);
      D3DXVec3TransformCoord(&value, &value, &world);
      std::memcpy(vertices, &value.x, 12);
      if (!hasNormals) continue;
      std::memcpy(&value.x, vertices + 12, 12);
      // Uses only the upper 3x3 part, so translation does not affect normals.
      D3DXVec3TransformNormal(&value, &value, &normalMatrix);
      std::memcpy(vertices + 12, &value.x, 12);
    }
  }

  // Adds at least one entry per mesh, so no two meshes share a material range.
  void AddMaterials(const D3DXMESHCONTAINER* container) {
    const std::vector<CollectedMaterial>& own = collector_.MaterialsOf(container);
    if (own.empty())
      materials_.push_back(GreyMaterial());
    else
      materials_.insert(materials_.end(), own.begin(), own.end());
  }

  // Held by reference, so the collector must outlive the joiner.
  const FrameMeshCollector& collector_;
  std::vector<PlacedMesh> parts_;
  std::vector<CollectedMaterial> materials_;
};

}  // namespace
}  // namespace gfx_mesh_load

// Loads the hierarchy into a local collector, flattens it into placed meshes, joins those, and
// then builds the optional buffers. Results stay in local holders until the end, so a failure
// hands the caller nothing.
HRESULT D3DXLoadMeshFromXInMemory(const void* memory, uint32_t sizeOfMemory, uint32_t options,
                                  IDirect3DDevice9Ex* device, ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                  ID3DXBuffer** effectInstances, uint32_t* numMaterials, ID3DXMesh** mesh) {
  using namespace gfx_mesh_load;
  for (ID3DXBuffer** slot : {adjacency, materials, effectInstances})
    if (slot) *slot = nullptr;
  if (numMaterials) *numMaterials = 0;
  if (mesh) *mesh = nullptr;
  if (!memory || !mesh) return D3DERR_INVALIDCALL;

  // Declared first and so destroyed last, after the parts and the joiner that point into it.
  FrameMeshCollector collector;
  D3DXFRAME* root = nullptr;
  // The parts are built in system memory with no device; the caller's options and device apply
  // only to the joined mesh.
  HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(memory, sizeOfMemory, kPartOptions, nullptr, &collector, nullptr,
                                                  &root, nullptr);
  if (FAILED(hr)) return hr;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  std::vector<PlacedMesh> parts;
  CollectPlacedMeshes(root, identity, parts);
  // A file may hold frames but no mesh, which the hierarchy loader accepts.
  if (parts.empty()) return E_FAIL;

  MeshJoiner joiner(collector, std::move(parts));
  ComPtr<ID3DXMesh> joined;
  if (FAILED(hr = joiner.Join(options, device, joined))) return hr;
  ComPtr<ID3DXBuffer> adjacencyBuffer, materialBuffer;
  if (adjacency) {
    // One neighbour index per edge, 12 bytes a face: 1000 faces take 12000 bytes. The product is
    // formed in 64 bits because the buffer size is a 32-bit value.
    const uint64_t bytes = uint64_t{joined->GetNumFaces()} * 3 * sizeof(uint32_t);
    if (bytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;
    if (FAILED(hr = D3DXCreateBuffer(static_cast<uint32_t>(bytes), adjacencyBuffer.put()))) return hr;
    // A tolerance of zero joins only vertices whose positions match exactly.
    if (FAILED(hr = joined->GenerateAdjacency(0.0f, static_cast<uint32_t*>(adjacencyBuffer->GetBufferPointer()))))
      return hr;
  }
  if (materials && FAILED(hr = CreateMaterialBuffer(joiner.Materials(), materialBuffer.put()))) return hr;

  // Nothing from here on can fail, so the out slots are filled together.
  if (adjacency) *adjacency = HandOver(adjacencyBuffer);
  if (materials) *materials = HandOver(materialBuffer);
  // Given even when the caller did not ask for the materials themselves.
  if (numMaterials) *numMaterials = static_cast<uint32_t>(joiner.Materials().size());
  *mesh = HandOver(joined);
  return D3D_OK;
}
