// Walk collision meshes after the X reader: any bytes that load as a mesh either derive into a
// collision mesh whose arrays fit one another, or are refused leaving it empty; a walker placed
// on what was derived and moved about stays on one of its faces or on none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "model/collision/collision_load.h"
#include "model/collision/walker.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/mesh_load/d3dx_mesh_load.h"
#include "vlib/log.h"

namespace {

struct ReleaseCollision {
  void operator()(CollisionMesh* mesh) const { mesh->Release(); }
};

void CheckDerived(const CollisionMesh& c) {
  const size_t faces = c.FaceCount();
  if (c.adjacency.size() != faces * 3 || c.faceInfos.size() != faces || c.facePlanes.size() != faces ||
      c.faceMaterials.size() != faces || c.pointInfos.size() != c.positions.size())
    std::abort();
  for (uint16_t index : c.indices)
    if (index >= c.positions.size()) std::abort();
  for (const SPointInfo& point : c.pointInfos)
    if (point.face >= static_cast<int32_t>(faces) || point.edge > 2) std::abort();
}

void Walk(CollisionMesh* c) {
  SWalker walker{};
  walker.radius = 0.1f;
  walker.height = 4.0f;
  walker.face = -1;
  const D3DXVECTOR3 start = c->faceCentres.empty() ? D3DXVECTOR3(0, 0, 0) : c->faceCentres[0];
  if (PlaceWalker(c, &walker, start) < 0) return;
  const D3DXVECTOR3 moves[] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.5f}, {-0.3f, 0.2f, 0.3f}, {0.0f, -1.0f, 0.0f}};
  for (int i = 0; i < 8; ++i) {
    if (i == 4) walker.flags |= kWalkerAirborne;
    const int32_t face = MoveWalkerStepped(c, &walker, moves[i % 4]);
    if (face >= static_cast<int32_t>(c->FaceCount()) || face < -1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  ComPtr<ID3DXMesh> mesh;
  ComPtr<ID3DXBuffer> materials;
  uint32_t materialCount = 0;
  if (FAILED(D3DXLoadMeshFromXInMemory(data, static_cast<uint32_t>(size), D3DXMESH_SYSTEMMEM, nullptr, nullptr,
                                       materials.put(), nullptr, &materialCount, mesh.put())))
    return 0;
  const std::unique_ptr<CollisionMesh, ReleaseCollision> collision(new CollisionMesh);
  const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  if (FAILED(SetCollisionFromMesh(collision.get(), mesh.get(), records, materialCount))) {
    if (!collision->indices.empty() || !collision->pointInfos.empty()) std::abort();
  } else {
    CheckDerived(*collision);
    Walk(collision.get());
  }
  return 0;
}
