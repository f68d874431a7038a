#pragma once
// Small models built in memory for the model object's tests: box meshes, frames and containers
// made through the loader's own hooks, animation sets and objects held by a releasing pointer.
#include <memory>
#include <vector>

#include "model/object/allocate_hierarchy.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "platform/gfx/animation/d3dx_animation_controller.h"
#include "platform/gfx/mesh/d3dx_mesh.h"

namespace model_test {

struct ReleaseObject {
  void operator()(D3DObject* object) const { object->Release(); }
};
using ObjectPtr = std::unique_ptr<D3DObject, ReleaseObject>;

ObjectPtr NewObject();

// A cube of edge 2 about the origin, 24 vertices of `fvf` (positions and, when asked, normals
// facing out; other elements zero), 12 faces wound clockwise seen from outside. Faces of the -z,
// +z and +y sides carry attribute 0, those of -x, +x and -y attribute 1.
ComPtr<ID3DXMesh> MakeCubeMesh(IDirect3DDevice9Ex* device, uint32_t fvf);

D3DXMATERIAL Material(uint32_t argb, const char* texture = nullptr);

// A container made by the loader's hook, the frame's first container.
D3DMesh* AddContainer(AllocateHierarchy& hooks, D3DXFRAME* frame, const char* name, ID3DXMesh* mesh,
                      const std::vector<D3DXMATERIAL>& materials);

// A cube (positions and normals) wholly skinned to one bone named `boneName`, made by the
// loader's hook as the frame's first container.
D3DMesh* AddSkinnedCube(AllocateHierarchy& hooks, D3DXFRAME* frame, const char* boneName);

D3DFrame* NewFrame(const char* name);

// A keyframed set that moves frame `output` along x from 0 to 1 over `seconds` (4800 ticks a
// second).
ComPtr<ID3DXKeyframedAnimationSet> MakeSet(const char* name, double seconds, const char* output,
                                           D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP);

// A controller of two tracks playing nothing, with the given sets registered.
ComPtr<ID3DXAnimationController> MakeController(const std::vector<ID3DXAnimationSet*>& sets);

}  // namespace model_test
