#include "model/object/object_vertex_colour.h"

#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/object/vertex_declaration_elements.h"

namespace {

int SetColourVisitor(void* context, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto* object = static_cast<D3DObject*>(context);
  const uint32_t argb = *static_cast<const uint32_t*>(parameter);
  // At the alpha it already has, this only gives a mesh without colours its white ones.
  if (FAILED(object->SetAlpha(mesh, mesh->alpha))) return 1;
  ID3DXMesh* target = mesh->ColourMesh();
  if (FindDeclElement(target, D3DDECLUSAGE_COLOR, 0) < 0) return 1;
  // The colour becomes what alpha scales; full alpha then writes it into every vertex.
  mesh->savedColors.assign(target->GetNumVertices(), argb);
  mesh->alpha = 0;
  object->SetAlpha(mesh, 255);
  return 1;
}

}  // namespace

HRESULT SetObjectVertexColour(D3DObject* object, uint32_t argb) {
  if (object == nullptr || object->rootFrame == nullptr) return E_FAIL;
  ForEachMeshContainer(object, object->rootFrame, &SetColourVisitor, &argb);
  return S_OK;
}
