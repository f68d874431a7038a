#include "model/object/object_vertex_colour.h"

#include <cstring>

#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/object/skinning.h"
#include "model/object/vertex_declaration_elements.h"

namespace {

HRESULT WriteColour(ID3DXMesh* mesh, int32_t offset, uint32_t argb) {
  void* data = nullptr;
  const HRESULT result = mesh->LockVertexBuffer(0, &data);
  if (FAILED(result)) return result;
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  auto* bytes = static_cast<uint8_t*>(data);
  for (uint32_t i = 0; i < mesh->GetNumVertices(); ++i) {
    std::memcpy(bytes + size_t{i} * stride + static_cast<uint32_t>(offset), &argb, sizeof argb);
  }
  return mesh->UnlockVertexBuffer();
}

int SetColourVisitor(void* context, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto* object = static_cast<D3DObject*>(context);
  const uint32_t argb = *static_cast<const uint32_t*>(parameter);
  // The alpha it already has: only gives the mesh its white colours when it has none.
  if (FAILED(object->SetAlpha(mesh, mesh->alpha))) return 1;
  ID3DXMesh* target = mesh->ColourMesh();
  const int32_t offset = FindDeclElement(target, D3DDECLUSAGE_COLOR, 0);
  if (offset < 0) return 1;
  if (target == mesh->MeshData.pMesh && SkinningJobsPending()) FinishSkinningJobs();
  if (FAILED(WriteColour(target, offset, argb))) return 1;
  mesh->savedColors.assign(target->GetNumVertices(), argb);
  mesh->alpha = 255;
  return 1;
}

}  // namespace

HRESULT SetObjectVertexColour(D3DObject* object, uint32_t argb) {
  if (object == nullptr || object->rootFrame == nullptr) return E_FAIL;
  ForEachMeshContainer(object, object->rootFrame, &SetColourVisitor, &argb);
  return S_OK;
}
