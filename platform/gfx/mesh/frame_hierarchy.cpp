#include <cstring>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"

namespace gfx_mesh {
namespace {

// Every frame of the tree below and beside `root`, parents before children. Walked with an
// explicit stack, so a deep file cannot exhaust the call stack.
std::vector<D3DXFRAME*> FramesInOrder(D3DXFRAME* root) {
  std::vector<D3DXFRAME*> order;
  std::vector<D3DXFRAME*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    D3DXFRAME* frame = pending.back();
    pending.pop_back();
    order.push_back(frame);
    if (frame->pFrameSibling) pending.push_back(frame->pFrameSibling);
    if (frame->pFrameFirstChild) pending.push_back(frame->pFrameFirstChild);
  }
  return order;
}

bool SameName(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

bool AnimatedByController(const char* name, ID3DXAnimationController* controller) {
  for (uint32_t i = 0; i < controller->GetNumAnimationSets(); ++i) {
    ComPtr<ID3DXAnimationSet> set;
    uint32_t index = 0;
    if (SUCCEEDED(controller->GetAnimationSet(i, set.put())) &&
        set->GetAnimationIndexByName(name, &index) == D3D_OK)
      return true;
  }
  return false;
}

}  // namespace
}  // namespace gfx_mesh

HRESULT D3DXFrameDestroy(D3DXFRAME* frameRoot, ID3DXAllocateHierarchy* allocator) {
  if (!frameRoot || !allocator) return D3DERR_INVALIDCALL;
  std::vector<D3DXFRAME*> frames = gfx_mesh::FramesInOrder(frameRoot);
  HRESULT result = D3D_OK;
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    D3DXMESHCONTAINER* container = (*frame)->pMeshContainer;
    while (container) {
      D3DXMESHCONTAINER* next = container->pNextMeshContainer;
      const HRESULT hr = allocator->DestroyMeshContainer(container);
      if (FAILED(hr)) result = hr;
      container = next;
    }
    const HRESULT hr = allocator->DestroyFrame(*frame);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

D3DXFRAME* D3DXFrameFind(const D3DXFRAME* frameRoot, const char* name) {
  for (D3DXFRAME* frame : gfx_mesh::FramesInOrder(const_cast<D3DXFRAME*>(frameRoot)))
    if (gfx_mesh::SameName(frame->Name, name)) return frame;
  return nullptr;
}

HRESULT D3DXFrameRegisterNamedMatrices(D3DXFRAME* frameRoot, ID3DXAnimationController* controller) {
  if (!frameRoot || !controller) return D3DERR_INVALIDCALL;
  for (D3DXFRAME* frame : gfx_mesh::FramesInOrder(frameRoot)) {
    if (!frame->Name || !gfx_mesh::AnimatedByController(frame->Name, controller)) continue;
    const HRESULT hr = controller->RegisterAnimationOutput(
        frame->Name, &frame->TransformationMatrix, nullptr, nullptr, nullptr);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}
