/*
 * Supplies the hierarchy loader with frames and mesh containers kept in two deques, each header
 * stored beside the strings, mesh and materials its pointers refer to. Appending to a deque leaves
 * existing elements where they are, so headers handed out earlier stay valid while the collector
 * lives. The address of a header later serves as the key for finding its materials.
 */
#include "platform/gfx/mesh_load/frame_mesh_collector.h"

namespace gfx_mesh_load {

HRESULT FrameMeshCollector::CreateFrame(const char* name, D3DXFRAME** newFrame) {
  if (!newFrame) return D3DERR_INVALIDCALL;
  Frame& frame = frames_.emplace_back();
  frame.name = name ? name : "";
  // Taken only once the string sits in its final place, since a short string may keep its
  // characters inside the string object itself.
  frame.header.Name = frame.name.data();
  D3DXMatrixIdentity(&frame.header.TransformationMatrix);
  *newFrame = &frame.header;
  return D3D_OK;
}

HRESULT FrameMeshCollector::CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData,
                                                const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE*,
                                                uint32_t numMaterials, const uint32_t*, ID3DXSkinInfo*,
                                                D3DXMESHCONTAINER** newMeshContainer) {
  if (!meshData || !meshData->pMesh || !newMeshContainer || (numMaterials && !materials)) return D3DERR_INVALIDCALL;
  Container& container = containers_.emplace_back();
  container.name = name ? name : "";
  container.mesh = ComPtr<ID3DXMesh>::Share(meshData->pMesh);
  for (uint32_t i = 0; i < numMaterials; ++i) {
    const char* texture = materials[i].pTextureFilename;
    container.materials.push_back({materials[i].MatD3D, texture != nullptr, texture ? texture : ""});
  }
  container.header.Name = container.name.data();
  container.header.MeshData = {D3DXMESHTYPE_MESH, container.mesh.get()};
  container.header.NumMaterials = numMaterials;
  *newMeshContainer = &container.header;
  return D3D_OK;
}

const std::vector<CollectedMaterial>& FrameMeshCollector::MaterialsOf(const D3DXMESHCONTAINER* container) const {
  static const std::vector<CollectedMaterial> kNone;
  // Compares header addresses, so a container made elsewhere gets the shared empty list.
  for (const Container& made : containers_)
    if (&made.header == container) return made.materials;
  return kNone;
}

}  // namespace gfx_mesh_load
