#include <cstring>
#include <utility>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"

namespace gfx_mesh {
namespace {

// Every frame of the tree below and beside `root`, parents before children. Walked with an
// explicit stack, so a deep file cannot exhaust the call stack. The lists are the thread's kept
// ones, so that a figure destroyed mid-fight asks the heap for nothing; a walk begun while
// another is under way (a container's release destroying a tree of its own) finds them taken and
// grows its own, and the longer pair is kept.
class FramesInOrder {
 public:
  explicit FramesInOrder(D3DXFRAME* root) : lists_(std::move(Kept())) {
    lists_.order.clear();
    lists_.pending.clear();
    if (root) lists_.pending.push_back(root);
    while (!lists_.pending.empty()) {
      D3DXFRAME* frame = lists_.pending.back();
      lists_.pending.pop_back();
      lists_.order.push_back(frame);
      if (frame->pFrameSibling) lists_.pending.push_back(frame->pFrameSibling);
      if (frame->pFrameFirstChild) lists_.pending.push_back(frame->pFrameFirstChild);
    }
  }
  ~FramesInOrder() {
    if (lists_.order.capacity() > Kept().order.capacity()) Kept() = std::move(lists_);
  }
  FramesInOrder(const FramesInOrder&) = delete;
  FramesInOrder& operator=(const FramesInOrder&) = delete;

  const std::vector<D3DXFRAME*>& frames() const { return lists_.order; }

 private:
  struct Lists {
    std::vector<D3DXFRAME*> order;
    std::vector<D3DXFRAME*> pending;
  };
  static Lists& Kept() {
    thread_local Lists kept;
    return kept;
  }

  Lists lists_;
};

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
  const gfx_mesh::FramesInOrder walk(frameRoot);
  const std::vector<D3DXFRAME*>& frames = walk.frames();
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
  const gfx_mesh::FramesInOrder walk(const_cast<D3DXFRAME*>(frameRoot));
  for (D3DXFRAME* frame : walk.frames())
    if (gfx_mesh::SameName(frame->Name, name)) return frame;
  return nullptr;
}

HRESULT D3DXFrameRegisterNamedMatrices(D3DXFRAME* frameRoot, ID3DXAnimationController* controller) {
  if (!frameRoot || !controller) return D3DERR_INVALIDCALL;
  const gfx_mesh::FramesInOrder walk(frameRoot);
  for (D3DXFRAME* frame : walk.frames()) {
    if (!frame->Name || !gfx_mesh::AnimatedByController(frame->Name, controller)) continue;
    const HRESULT hr = controller->RegisterAnimationOutput(
        frame->Name, &frame->TransformationMatrix, nullptr, nullptr, nullptr);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}
