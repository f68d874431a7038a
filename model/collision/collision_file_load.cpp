/*
 * Loads an X file into a new collision mesh and makes it current. Collision_Load reads the file
 * whole, has D3DX parse the bytes, passes mesh and materials to SetCollisionFromMesh and hands the
 * result to the caller. A failure is logged and returned before the current mesh changes, and the
 * smart pointers then free whatever was made.
 */
#include <cstdlib>
#include <memory>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "model/collision/collision_load.h"
#include "model/collision/collision_log.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/mesh_load/d3dx_mesh_load.h"
#include "vlib/files/file_layer.h"
#include "vlib/text/error_text.h"

namespace {

constexpr const char* kLoadOperation = "Collision_Load";

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

struct ReleaseCollision {
  void operator()(CollisionMesh* mesh) const { mesh->Release(); }
};

}  // namespace

HRESULT Collision_Load(CollisionMesh** out, const char* name) {
  if (out) *out = nullptr;
  std::unique_ptr<CollisionMesh, ReleaseCollision> collision(new CollisionMesh);
  uint32_t size = 0;
  const std::unique_ptr<void, FreeBlock> data(name ? LoadWholeFile(name, &size, 0) : nullptr);
  if (!data) {
    char detail[kCollisionLogCapacity];
    std::snprintf(detail, sizeof detail, "loading error. %s", name ? name : "(NULL)");
    LogCollision(kLoadOperation, detail);
    return E_FAIL;
  }
  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  ComPtr<ID3DXBuffer> materials;
  ComPtr<ID3DXMesh> mesh;
  uint32_t materialCount = 0;
  HRESULT result = D3DXLoadMeshFromXInMemory(data.get(), size, D3DXMESH_SYSTEMMEM, device, nullptr, materials.put(),
                                             nullptr, &materialCount, mesh.put());
  if (SUCCEEDED(result)) {
    const auto* records = materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
    // The records point into the materials buffer, which lives to the end of this function.
    // Without a buffer the count is 0 and the material list stays empty, which CreateFaceInfo
    // refuses.
    result = SetCollisionFromMesh(collision.get(), mesh.get(), records, records ? materialCount : 0);
  }
  if (FAILED(result)) {
    LogCollision(kLoadOperation, GetErrorText(static_cast<uint32_t>(result)));
    return result;
  }
  collision->name = name;
  MakeCollisionMeshCurrent(collision.get());
  // The mesh's one reference passes to the caller; without out the mesh stays alive and is reached
  // through CurrentCollisionMesh.
  if (out) *out = collision.release();
  else collision.release();
  return result;
}
