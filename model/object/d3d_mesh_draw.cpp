/*
 * Draws one mesh container with the fixed material and texture state of the device. The world
 * matrix is set first, then a skinned container's vertices are brought up to date, then each
 * subset is drawn with its material and stage 0 texture. The first failing step ends the drawing
 * and its code reaches the log through Draw.
 */
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/object/d3d_mesh.h"
#include "model/object/model_log.h"
#include "model/object/skinning.h"

namespace {

HRESULT DrawOneSubset(IDirect3DDevice9Ex* device, D3DMesh* mesh, uint32_t material, uint32_t attribute) {
  HRESULT result = device->SetMaterial(&mesh->pMaterials[material].MatD3D);
  if (FAILED(result)) return result;
  D3DTexture* texture = material < mesh->textures.size() ? mesh->textures[material] : nullptr;
  // A null texture is set too, so that a subset without one does not inherit the texture of the
  // subset before it.
  result = device->SetTexture(0, texture ? texture->texture.get() : nullptr);
  if (FAILED(result)) {
    LogModelFailure("D3D_SetTexture", result);
    return result;
  }
  return mesh->MeshData.pMesh->DrawSubset(attribute);
}

HRESULT DrawContainer(IDirect3DDevice9Ex* device, D3DXFRAME* frame, D3DMesh* mesh) {
  HRESULT result = D3DMesh::SetWorld(frame, mesh);
  if (SUCCEEDED(result)) result = SkinMeshContainerNow(mesh);
  if (FAILED(result)) return result;
  if (mesh->IsSkinned()) {
    // Skinned containers draw by their stored attribute table; others try each material index as
    // an attribute id.
    for (const D3DXATTRIBUTERANGE& range : mesh->attributeTable) {
      // An attribute id beyond the materials has no material to draw with.
      if (range.AttribId >= mesh->NumMaterials) continue;
      result = DrawOneSubset(device, mesh, range.AttribId, range.AttribId);
      if (FAILED(result)) return result;
    }
    return S_OK;
  }
  for (uint32_t i = 0; i < mesh->NumMaterials; ++i) {
    result = DrawOneSubset(device, mesh, i, i);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

}  // namespace

HRESULT D3DMesh::Draw(D3DXFRAME* frame, D3DMesh* mesh) {
  HRESULT result = E_FAIL;
  if (g_D3DApplication && g_D3DApplication->device && mesh->MeshData.pMesh)
    result = DrawContainer(g_D3DApplication->device.get(), frame, mesh);
  if (FAILED(result)) LogModelFailure("D3DMesh::Draw", result);
  return result;
}
