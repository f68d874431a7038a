// Drawing a whole model and the world-space box of its meshes.
#include <algorithm>

#include "device/graphics/application/d3d_application.h"
#include "model/mesh_bounds.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/object/model_log.h"
#include "model/object/bounding_box_mesh.h"
#include "model/object/skinning.h"
#include "vlib/log.h"

namespace {

// The first container that fails to draw ends the walk, and its error becomes the result of
// Render. Those drawn before it stay drawn.
int DrawVisitor(void*, D3DXFRAME* frame, D3DMesh* mesh, void* parameter) {
  auto* result = static_cast<HRESULT*>(parameter);
  *result = D3DMesh::Draw(frame, mesh);
  return SUCCEEDED(*result) ? 1 : 0;
}

struct BoxWalk {
  D3DXVECTOR3* min;
  D3DXVECTOR3* max;
  HRESULT result = S_OK;
};

// Only ever grows the box, so what the caller put in min and max takes part in the result.
void Widen(BoxWalk& walk, const D3DXVECTOR3& point) {
  walk.min->x = std::min(walk.min->x, point.x);
  walk.min->y = std::min(walk.min->y, point.y);
  walk.min->z = std::min(walk.min->z, point.z);
  walk.max->x = std::max(walk.max->x, point.x);
  walk.max->y = std::max(walk.max->y, point.y);
  walk.max->z = std::max(walk.max->z, point.z);
}

int BoxVisitor(void*, D3DXFRAME* frame, D3DMesh* mesh, void* parameter) {
  auto& walk = *static_cast<BoxWalk*>(parameter);
  // A container without a mesh leaves the box as it is and the walk goes on.
  if (!mesh->MeshData.pMesh) return 1;
  D3DXVECTOR3 low, high;
  walk.result = ComputeMeshBounds(mesh->MeshData.pMesh, &low, &high, nullptr);
  if (FAILED(walk.result)) return 0;
  HRESULT placed = D3DMesh::SetWorld(frame, mesh);
  if (SUCCEEDED(placed)) placed = SkinMeshContainerNow(mesh);
  // A failure to place or skin is only a warning: the corners then widen the box untransformed and
  // the walk's result stays a success. A failure to compute the bounds, in contrast, ends the
  // walk.
  if (FAILED(placed)) {
    LogPrintf("ComputeBoundingBoxMesh: warning.");
  } else {
    const D3DXMATRIX& world = g_D3DApplication->world;
    D3DXVec3TransformCoord(&low, &low, &world);
    D3DXVec3TransformCoord(&high, &high, &world);
  }
  // A transform can swap the two corners: a half turn about y sends x values 1 and 2 to -1 and -2.
  // Each point is therefore tested against both ends of the box.
  Widen(walk, low);
  Widen(walk, high);
  return 1;
}

}  // namespace

HRESULT D3DObject::Render() {
  // The barrier comes before the first draw, since the containers drawn below may be skinned ones.
  SkinningBarrier();
  HRESULT result = S_OK;
  ForEachMeshContainer(this, rootFrame, DrawVisitor, &result);
  if (FAILED(result)) LogModelFailure("D3DObject::Render", result);
  return result;
}

// The caller must seed min and max before the call. Starting from 0 and 0 on an axis, a mesh
// spanning 2 to 5 gives 0 to 5. On failure they keep whatever the earlier containers added.
HRESULT ComputeBoundingBoxMesh(D3DXFRAME* frame, D3DXVECTOR3* min, D3DXVECTOR3* max) {
  if (SkinningJobsPending()) FinishSkinningJobs();
  BoxWalk walk{min, max};
  ForEachMeshContainer(nullptr, frame, BoxVisitor, &walk);
  return walk.result;
}
