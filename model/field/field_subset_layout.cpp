/*
 * Gives a field mesh the vertex elements its materials need by cloning it into a wider layout and
 * putting the clone in its place. The source is a skinned container's bind-pose mesh, or the
 * container's ordinary mesh otherwise, and the same test decides which one the clone replaces. The
 * shader route edits a vertex declaration and the other an FVF code; both paint colours white
 * where the source had none. If that clone fails, the container stays as it was.
 */
#include "model/field/field_subset_layout.h"

#include "device/graphics/application/d3d_application.h"
#include "model/field/locked_vertices.h"
#include "model/field/subset_geometry.h"
#include "model/object/d3d_mesh.h"
#include "model/object/vertex_declaration_elements.h"
#include "platform/gfx/mesh/d3dx_skin_info.h"
#include "vlib/log.h"

namespace {

// A colour element added by cloning has no data from the source; white keeps a colour multiply
// neutral.
void PaintWhite(ID3DXMesh* mesh) {
  const int32_t colour = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
  if (colour < 0) return;
  LockedVertices locked(mesh, 0);
  for (uint32_t i = 0; i < locked.count(); ++i) locked.Write(i, colour, uint32_t{0xFFFFFFFF});
}

// The clone takes the place of the mesh; a skinned container's working mesh is cloned to match.
void Install(D3DMesh* container, ID3DXMesh* clone, const D3DVERTEXELEMENT9* declaration, uint32_t fvf) {
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  // The container takes ownership of the clone and releases the mesh it was made from, so callers
  // must not use that source pointer afterwards. The skin info has to describe the same layout as
  // the new bind pose.
  if (container->IsSkinned() && container->bindPoseMesh != nullptr) {
    container->bindPoseMesh->Release();
    container->bindPoseMesh = clone;
    if (declaration != nullptr) {
      container->pSkinInfo->SetDeclaration(declaration);
    } else {
      container->pSkinInfo->SetFVF(fvf);
    }
    ID3DXMesh* working = nullptr;
    ID3DXMesh* current = container->MeshData.pMesh;
    const HRESULT cloned = declaration != nullptr
                               ? current->CloneMesh(current->GetOptions(), declaration, device, &working)
                               : current->CloneMeshFVF(current->GetOptions(), fvf, device, &working);
    if (SUCCEEDED(cloned) && working != nullptr) {
      current->Release();
      container->MeshData.pMesh = working;
    }
    return;
  }
  container->MeshData.pMesh->Release();
  container->MeshData.pMesh = clone;
}

void AddShaderElements(D3DMesh* container, ID3DXMesh* mesh, bool multi, bool normalMap) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return;
  const uint32_t before = D3DXGetDeclLength(declaration);
  AddDeclElement(declaration, {0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0});
  if (multi) AddDeclElement(declaration, {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1});
  if (normalMap) {
    for (const uint8_t usage : {D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL})
      AddDeclElement(declaration, {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, usage, 0});
  }
  // An unchanged length means nothing was added, so the mesh is kept and its tangents are not
  // recomputed.
  if (D3DXGetDeclLength(declaration) == before) return;
  // Asked of the source mesh, since the clone can no longer tell added elements from original
  // ones.
  const bool hadNormal = FindDeclElement(mesh, D3DDECLUSAGE_NORMAL, 0) >= 0;
  const bool hadColour = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0) >= 0;
  ID3DXMesh* clone = nullptr;
  if (FAILED(mesh->CloneMesh(mesh->GetOptions(), declaration, g_D3DApplication->device.get(), &clone)) ||
      clone == nullptr)
    return;
  if (normalMap) {
    // Normals come first because the tangent step builds on them; normals already in the mesh are
    // kept. A failure in either step is logged and the clone is still installed.
    if (!hadNormal && FAILED(D3DXComputeNormals(clone, container->pAdjacency))) LogWriteA("D3DXComputeNormals: error.");
    if (FAILED(D3DXComputeTangent(clone, 0, 0, 0, 1, container->pAdjacency))) {
      LogWriteA("D3DXComputeTangent: error.");
    } else {
      RotateTangentFrames(clone);
    }
  }
  if (!hadColour) PaintWhite(clone);
  Install(container, clone, declaration, 0);
}

void AddFixedFunctionElements(D3DMesh* container, ID3DXMesh* mesh, bool multi) {
  const uint32_t before = mesh->GetFVF();
  const uint32_t fvf = before | D3DFVF_DIFFUSE | (multi ? 0x140u : 0u);
  ID3DXMesh* clone = nullptr;
  if (FAILED(mesh->CloneMeshFVF(mesh->GetOptions(), fvf, g_D3DApplication->device.get(), &clone)) || clone == nullptr)
    return;
  if ((before & D3DFVF_DIFFUSE) == 0) PaintWhite(clone);
  Install(container, clone, nullptr, fvf);
}

}  // namespace

// normalMap counts only with pixelShader2; the fixed-function route adds no tangent frame.
void ConvertFieldSubsetLayout(D3DMesh* container, bool multi, bool normalMap, bool pixelShader2) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return;
  ID3DXMesh* mesh = container->IsSkinned() && container->bindPoseMesh ? container->bindPoseMesh
                                                                       : container->MeshData.pMesh;
  if (mesh == nullptr) return;
  if (pixelShader2) {
    AddShaderElements(container, mesh, multi, normalMap);
  } else {
    AddFixedFunctionElements(container, mesh, multi);
  }
}
