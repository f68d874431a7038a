// Vertex-colour alpha of one container: a mesh without colours gets white ones first; the
// colours as they were before any alpha are kept, so that alpha never accumulates.
#include <algorithm>
#include <cstring>

#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_layout_choice.h"
#include "model/object/skinning.h"
#include "model/object/vertex_declaration_elements.h"

namespace {

constexpr uint8_t kUsageColour = D3DDECLUSAGE_COLOR;

// The colours of the copy are not yet meaningful; GiveWhiteColours fills them. The caller owns the
// copy.
HRESULT CloneWithColour(ID3DXMesh* mesh, ID3DXMesh** copy) {
  IDirect3DDevice9Ex* device = nullptr;
  mesh->GetDevice(&device);
  const ComPtr<IDirect3DDevice9Ex> deviceReference = ComPtr<IDirect3DDevice9Ex>::Adopt(device);
  if (MeshCopiesKeepDeclaration()) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    HRESULT result = mesh->GetDeclaration(declaration);
    if (FAILED(result)) return result;
    AddDeclElement(declaration, D3DVERTEXELEMENT9{0, 0, D3DDECLTYPE_D3DCOLOR, 0, kUsageColour, 0});
    return mesh->CloneMesh(mesh->GetOptions(), declaration, device, copy);
  }
  return mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_DIFFUSE, device, copy);
}

// Calls `write` with each vertex's colour, the buffer locked.
template <typename Write>
HRESULT ForEachColour(ID3DXMesh* mesh, int32_t offset, Write write) {
  void* data = nullptr;
  const HRESULT result = mesh->LockVertexBuffer(0, &data);
  if (FAILED(result)) return result;
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  auto* bytes = static_cast<uint8_t*>(data);
  for (uint32_t i = 0; i < mesh->GetNumVertices(); ++i) {
    uint32_t colour;
    // With a stride of 36 and a colour offset of 24, vertex 2 has its colour at byte 2 * 36 + 24 =
    // 96. The memcpy calls avoid assuming that this address is aligned.
    uint8_t* at = bytes + size_t{i} * stride + static_cast<uint32_t>(offset);
    std::memcpy(&colour, at, sizeof colour);
    write(i, colour);
    std::memcpy(at, &colour, sizeof colour);
  }
  return mesh->UnlockVertexBuffer();
}

// A skinned container needs two meshes of the new layout, the bind pose and the working mesh that
// is drawn; an unskinned one needs just one.
HRESULT GiveWhiteColours(D3DMesh* mesh) {
  ID3DXMesh* coloured = nullptr;
  HRESULT result = CloneWithColour(mesh->ColourMesh(), &coloured);
  if (FAILED(result)) return result;
  if (mesh->IsSkinned()) {
    // Pending jobs may still use the meshes that are released below.
    if (SkinningJobsPending()) FinishSkinningJobs();
    ID3DXMesh* working = nullptr;
    IDirect3DDevice9Ex* device = nullptr;
    coloured->GetDevice(&device);
    const ComPtr<IDirect3DDevice9Ex> deviceReference = ComPtr<IDirect3DDevice9Ex>::Adopt(device);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    result = coloured->GetDeclaration(declaration);
    if (SUCCEEDED(result)) result = coloured->CloneMesh(coloured->GetOptions(), declaration, device, &working);
    // Both clones exist before either old mesh is released, so a failure here leaves the container
    // as it was.
    if (FAILED(result)) {
      coloured->Release();
      return result;
    }
    mesh->bindPoseMesh->Release();
    mesh->bindPoseMesh = coloured;
    mesh->MeshData.pMesh->Release();
    mesh->MeshData.pMesh = working;
    // The skin reads and writes vertices of the new layout from now on.
    mesh->pSkinInfo->SetDeclaration(declaration);
  } else {
    mesh->MeshData.pMesh->Release();
    mesh->MeshData.pMesh = coloured;
  }
  const int32_t offset = FindDeclElement(coloured, kUsageColour, 0);
  if (offset < 0) return S_OK;
  // White with full alpha becomes the saved original, so the SetAlpha call that follows has no
  // need to capture.
  mesh->savedColors.assign(coloured->GetNumVertices(), 0xFFFFFFFF);
  return ForEachColour(coloured, offset, [](uint32_t, uint32_t& colour) { colour = 0xFFFFFFFF; });
}

}  // namespace

// Scales the alpha of every vertex from its saved original. The mesh in question is the bind pose
// when there is one, otherwise the drawn mesh.
HRESULT D3DObject::SetAlpha(D3DMesh* mesh, uint32_t alpha) {
  if (!mesh || !mesh->ColourMesh()) return E_FAIL;
  if (FindDeclElement(mesh->ColourMesh(), kUsageColour, 0) < 0) {
    if (mesh->IsSkinned() && SkinningJobsPending()) FinishSkinningJobs();
    const HRESULT result = GiveWhiteColours(mesh);
    if (FAILED(result)) return result;
  }
  alpha = std::min<uint32_t>(alpha, 255);
  ID3DXMesh* target = mesh->ColourMesh();
  const int32_t offset = FindDeclElement(target, kUsageColour, 0);
  // An unchanged alpha costs no buffer lock. Without a colour element the value is just
  // remembered.
  if (alpha == mesh->alpha || offset < 0) {
    mesh->alpha = alpha;
    return S_OK;
  }
  // Here the colours live in the mesh that is drawn, so skinning jobs are finished before its
  // buffer is locked.
  if (target == mesh->MeshData.pMesh && SkinningJobsPending()) FinishSkinningJobs();
  std::vector<uint32_t>& saved = mesh->savedColors;
  // The originals are taken once, when the saved count does not match the mesh. Clone copies them
  // along with `alpha`, so a copy does not mistake faded colours for originals.
  const bool capture = saved.size() != target->GetNumVertices();
  if (capture) saved.assign(target->GetNumVertices(), 0);
  const HRESULT result = ForEachColour(target, offset, [&](uint32_t i, uint32_t& colour) {
    if (capture) saved[i] = colour;
    // The saved colour 0xC8FF8040 at alpha 128 gives 200 * 128 / 255 = 100, so 0x64FF8040 is
    // written; at 255 it returns to 0xC8FF8040. Working from the current colour instead would fade
    // further with each call.
    colour = (((saved[i] >> 24) * alpha / 255) << 24) | (saved[i] & 0x00FFFFFF);
  });
  if (FAILED(result)) return result;
  // Set after the write succeeded, so that a failed call can be repeated with the same alpha and
  // not be taken as done.
  mesh->alpha = alpha;
  return S_OK;
}
