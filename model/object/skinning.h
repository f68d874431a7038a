#pragma once
// Software skinning of skinned mesh containers, and what every reader of a skinned mesh does
// first: wait for the skinning workers (model/skinning) while they have jobs pending.
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/sync/recursive_lock.h"

struct D3DMesh;
class ID3DXMesh;

platform::sync::RecursiveLock& SkinningLock();
bool SkinningJobsPending();
// Wakes every worker and waits until every queued skin is written.
void FinishSkinningJobs();
// FinishSkinningJobs when jobs are pending, else one pass through the skinning lock, so that
// no skin is still being written when the caller reads a mesh.
void SkinningBarrier();

// The bone palette of a skinned container: offset x the combined matrix each bone slot points
// at. E_FAIL when the container lacks a mesh, an offset or a slot. `palette` grows as needed.
HRESULT FillSkinPalette(D3DMesh* mesh, std::vector<D3DXMATRIX>& palette);
// How the working mesh of a skinned container is locked for writing its skin.
uint32_t WorkingMeshLockFlags(ID3DXMesh* working);
// The bone palette (offset x the combined matrix each bone slot points at) applied to the
// bind-pose vertices, written into the working mesh. `palette` grows as needed.
HRESULT SkinMeshContainer(D3DMesh* mesh, std::vector<D3DXMATRIX>& palette);
// The same on the calling thread, with the shared palette; S_OK for a container without skin.
HRESULT SkinMeshContainerNow(D3DMesh* mesh);
