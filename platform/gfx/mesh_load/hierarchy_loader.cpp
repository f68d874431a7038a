// The frame hierarchy of an X file, built through the caller's allocator as the file is walked:
// every frame and container is linked into the tree the moment it exists, so that a failure at
// any point destroys exactly what was built. Unnamed frames and meshes are given the name "".
// Meshes at the top level, outside any frame, hang in one unnamed frame the loader makes where
// the first of them stands among the top-level frames. References inside frames and meshes
// are not followed.
#include "platform/gfx/mesh_load/d3dx_mesh_load.h"

#include <utility>
#include <vector>

#include "platform/gfx/mesh_load/x_animation_reader.h"
#include "platform/gfx/mesh_load/x_mesh_builder.h"
#include "platform/gfx/mesh_load/xfile_data_reader.h"
#include "platform/gfx/mesh_load/xfile_opening.h"
#include "platform/gfx/mesh_load/xfile_template_ids.h"

namespace gfx_mesh_load {
namespace {

// Applies unless the file has an AnimTicksPerSecond object.
constexpr double kDefaultTicksPerSecond = 4800.0;
// The two tracks a cross-fade needs, and room for the events that key it.
constexpr uint32_t kControllerTracks = 2;
constexpr uint32_t kControllerEvents = 30;

// Frames and containers are appended at the end of their chains through the slot that ends
// each chain, so that a file of many siblings builds in time linear in their number.
void Append(D3DXFRAME**& slot, D3DXFRAME* frame) {
  *slot = frame;
  // With root_ as the first slot, appending A writes root_ and moves the slot to A's sibling link;
  // appending B then writes that link.
  slot = &frame->pFrameSibling;
}

void Append(D3DXMESHCONTAINER**& slot, D3DXMESHCONTAINER* container) {
  *slot = container;
  slot = &container->pNextMeshContainer;
}

// Owns the tree and the controller until the Release methods hand them out. Load runs once and
// must succeed before either is released; if it fails, the destructor takes the partial tree down.
class HierarchyLoader {
 public:
  HierarchyLoader(uint32_t meshOptions, IDirect3DDevice9Ex* device, ID3DXAllocateHierarchy* allocator,
                  ID3DXLoadUserData* userData)
      : meshOptions_(meshOptions), device_(device), allocator_(allocator), userData_(userData) {}
  // After ReleaseRoot the root is null and nothing is destroyed here. Before that, a partial tree
  // can be walked because CreateFrame and LoadMesh null the links of each new node before
  // attaching it.
  ~HierarchyLoader() {
    if (root_) D3DXFrameDestroy(root_, allocator_);
  }
  // A copy would destroy the same tree a second time, and its topSlot_ could still point into the
  // source object's root_.
  HierarchyLoader(const HierarchyLoader&) = delete;
  HierarchyLoader& operator=(const HierarchyLoader&) = delete;

  // Handles the top-level objects in file order, but only gathers the animation sets. The
  // controller comes last because it needs the final frame count and tick rate, so an animation
  // set may stand before the frames it moves or before the tick rate.
  HRESULT Load(ID3DXFileEnumObject* top) {
    size_t count = 0;
    HRESULT hr = top->GetChildren(&count);
    if (FAILED(hr)) return hr;
    for (size_t i = 0; i < count; ++i) {
      ComPtr<ID3DXFileData> object;
      if (FAILED(hr = top->GetChild(i, object.put()))) return hr;
      if (FAILED(hr = LoadTopLevel(object.get()))) return hr;
    }
    // Reached by a file with only animation sets or user data, for example; neither creates a
    // frame.
    if (!root_) {
      LogBadData("the file holds no frame and no mesh");
      return E_FAIL;
    }
    return BuildController();
  }

  D3DXFRAME* ReleaseRoot() { return std::exchange(root_, nullptr); }
  // The added reference makes up for the one reset() drops, so the caller receives a reference of
  // its own. Gives null when the file had no animation sets.
  ID3DXAnimationController* ReleaseController() {
    ID3DXAnimationController* controller = controller_.get();
    if (controller) controller->AddRef();
    controller_.reset();
    return controller;
  }

 private:
  HRESULT LoadTopLevel(ID3DXFileData* object) {
    const GUID type = DataType(object);
    if (type == kFrameId) {
      D3DXFRAME* frame = nullptr;
      return LoadFrame(object, topSlot_, frame);
    }
    if (type == kMeshId) {
      // Made once and then reused: for mesh M1, frame A, mesh M2 the top level becomes the unnamed
      // frame holding M1 and M2, followed by A as its sibling.
      if (!meshFrame_) {
        const HRESULT hr = CreateFrame("", topSlot_, meshFrame_);
        if (FAILED(hr)) return hr;
        meshFrameSlot_ = &meshFrame_->pMeshContainer;
      }
      return LoadMesh(object, meshFrameSlot_);
    }
    if (type == kAnimationSetId) {
      animationSets_.push_back(ComPtr<ID3DXFileData>::Share(object));
      return D3D_OK;
    }
    if (type == kAnimTicksPerSecondId) return ReadTicksPerSecond(object);
    return userData_ ? userData_->LoadTopLevelData(object) : D3D_OK;
  }

  // Makes a frame through the allocator, resets its matrix and links whatever the allocator left
  // in them, and attaches it at the end of `siblings`. The count of frames made here later sets
  // the number of controller outputs.
  HRESULT CreateFrame(const char* name, D3DXFRAME**& siblings, D3DXFRAME*& frame) {
    frame = nullptr;
    HRESULT hr = allocator_->CreateFrame(name, &frame);
    if (FAILED(hr)) return hr;
    // An allocator that reports success without giving a frame is treated as a failure, because
    // the lines below write through the pointer.
    if (!frame) return E_FAIL;
    D3DXMatrixIdentity(&frame->TransformationMatrix);
    frame->pMeshContainer = nullptr;
    frame->pFrameSibling = nullptr;
    frame->pFrameFirstChild = nullptr;
    Append(siblings, frame);
    ++frameCount_;
    return D3D_OK;
  }

  // Creates and links the frame first, then walks its children, recursing for nested frames. A
  // failing child therefore leaves this frame reachable from the root, where the destructor finds
  // it.
  HRESULT LoadFrame(ID3DXFileData* object, D3DXFRAME**& siblings, D3DXFRAME*& frame) {
    HRESULT hr = CreateFrame(DataName(object).c_str(), siblings, frame);
    if (FAILED(hr)) return hr;
    // Both slots start at links CreateFrame has just nulled and move along as children are
    // appended, which keeps child frames and meshes in file order.
    D3DXFRAME** children = &frame->pFrameFirstChild;
    D3DXMESHCONTAINER** containers = &frame->pMeshContainer;
    size_t count = 0;
    if (FAILED(hr = object->GetChildren(&count))) return hr;
    for (size_t i = 0; i < count; ++i) {
      ComPtr<ID3DXFileData> child;
      if (FAILED(hr = object->GetChild(i, child.put()))) return hr;
      if (child->IsReference()) continue;
      const GUID type = DataType(child.get());
      if (type == kFrameId) {
        D3DXFRAME* childFrame = nullptr;
        hr = LoadFrame(child.get(), children, childFrame);
      } else if (type == kMeshId) {
        hr = LoadMesh(child.get(), containers);
      } else if (type == kFrameTransformMatrixId) {
        // Overwrites the identity set at creation; if a frame has several matrices, the last one
        // read stays.
        hr = ReadTransform(child.get(), frame);
      } else if (userData_) {
        hr = userData_->LoadFrameChildData(frame, child.get());
      }
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }

  static HRESULT ReadTransform(ID3DXFileData* object, D3DXFRAME* frame) {
    const std::string what = "frame \"" + std::string(frame->Name ? frame->Name : "") + "\" transform";
    XDataReader in(object, what.c_str());
    float values[16];
    // The sixteen values fill the matrix row by row, so values 12, 13 and 14 are the translation.
    if (!in.Floats(values, 16, "matrix")) return D3DXFERR_BADFILE;
    frame->TransformationMatrix = D3DXMATRIX(values);
    return D3D_OK;
  }

  // Reads the mesh data, builds a mesh from it and passes the result to the allocator. `data` and
  // `built` are locals, so the name, material and adjacency arrays are only lent for the call: an
  // allocator has to copy what it wants to keep.
  HRESULT LoadMesh(ID3DXFileData* object, D3DXMESHCONTAINER**& containers) {
    XMeshData data;
    if (!ReadXMesh(object, data)) return D3DXFERR_BADFILE;
    BuiltMesh built;
    HRESULT hr = BuildXMesh(data, meshOptions_, device_, built);
    if (FAILED(hr)) return hr;
    const D3DXMESHDATA meshData{D3DXMESHTYPE_MESH, built.mesh.get()};
    D3DXMESHCONTAINER* container = nullptr;
    hr = allocator_->CreateMeshContainer(data.name.c_str(), &meshData,
                                         built.materials.empty() ? nullptr : built.materials.data(), nullptr,
                                         static_cast<uint32_t>(built.materials.size()), built.adjacency.data(),
                                         built.skinInfo.get(), &container);
    if (FAILED(hr)) return hr;
    if (!container) return E_FAIL;
    container->pNextMeshContainer = nullptr;
    // Linked before the user hooks run, so that a hook's failure still leaves the container in the
    // tree to be destroyed.
    Append(containers, container);
    for (const auto& child : data.otherChildren) {
      if (!userData_) break;
      if (FAILED(hr = userData_->LoadMeshChildData(container, child.get()))) return hr;
    }
    return D3D_OK;
  }

  HRESULT ReadTicksPerSecond(ID3DXFileData* object) {
    XDataReader in(object, "AnimTicksPerSecond");
    uint32_t ticks = 0;
    if (!in.Dword(ticks, "ticks")) return D3DXFERR_BADFILE;
    // No tick length in seconds can be derived from a rate of zero.
    if (ticks == 0) {
      LogBadData("AnimTicksPerSecond: ticks %u", ticks);
      return D3DXFERR_BADFILE;
    }
    ticksPerSecond_ = ticks;
    return D3D_OK;
  }

  // Does nothing for a file without animation sets, leaving the controller null. Otherwise each
  // set is read with the final tick rate before the controller is created, sized from the frame
  // and set counts, and filled.
  HRESULT BuildController() {
    if (animationSets_.empty()) return D3D_OK;
    std::vector<ComPtr<ID3DXKeyframedAnimationSet>> sets(animationSets_.size());
    HRESULT hr = D3D_OK;
    for (size_t i = 0; i < sets.size(); ++i)
      if (FAILED(hr = ReadXAnimationSet(animationSets_[i].get(), ticksPerSecond_, sets[i].put()))) return hr;
    hr = D3DXCreateAnimationController(frameCount_, static_cast<uint32_t>(sets.size()), kControllerTracks,
                                       kControllerEvents, controller_.put());
    if (FAILED(hr)) return hr;
    for (const auto& set : sets)
      if (FAILED(hr = controller_->RegisterAnimationSet(set.get()))) return hr;
    // front() is valid because an empty list returned at the top.
    if (FAILED(hr = controller_->SetTrackAnimationSet(0, sets.front().get()))) return hr;
    // Ties animation outputs to the frames' transformation matrices by frame name, so it needs the
    // finished tree.
    return D3DXFrameRegisterNamedMatrices(root_, controller_.get());
  }

  uint32_t meshOptions_;
  IDirect3DDevice9Ex* device_;
  ID3DXAllocateHierarchy* allocator_;
  ID3DXLoadUserData* userData_;
  D3DXFRAME* root_ = nullptr;
  // Refers to root_ itself at first, so the first top-level frame becomes the root without a
  // special case.
  D3DXFRAME** topSlot_ = &root_;
  D3DXFRAME* meshFrame_ = nullptr;
  // Null until meshFrame_ exists.
  D3DXMESHCONTAINER** meshFrameSlot_ = nullptr;
  uint32_t frameCount_ = 0;
  double ticksPerSecond_ = kDefaultTicksPerSecond;
  std::vector<ComPtr<ID3DXFileData>> animationSets_;
  ComPtr<ID3DXAnimationController> controller_;
};

}  // namespace
}  // namespace gfx_mesh_load

HRESULT D3DXLoadMeshHierarchyFromXInMemory(const void* memory, uint32_t sizeOfMemory, uint32_t meshOptions,
                                           IDirect3DDevice9Ex* device, ID3DXAllocateHierarchy* allocator,
                                           ID3DXLoadUserData* userDataLoader, D3DXFRAME** frameHierarchy,
                                           ID3DXAnimationController** animController) {
  // Cleared before the arguments are checked, so that every failing return leaves null in the
  // slots given.
  if (frameHierarchy) *frameHierarchy = nullptr;
  if (animController) *animController = nullptr;
  // A null device is let through, as the joined-mesh loader passes one.
  if (!memory || !allocator || !frameHierarchy) return D3DERR_INVALIDCALL;
  ComPtr<ID3DXFileEnumObject> top;
  HRESULT hr = gfx_mesh_load::OpenXFileInMemory(memory, sizeOfMemory, top.put());
  if (FAILED(hr)) return hr;
  gfx_mesh_load::HierarchyLoader loader(meshOptions, device, allocator, userDataLoader);
  // On failure the loader's destructor destroys the partial tree on the way out.
  if (FAILED(hr = loader.Load(top.get()))) return hr;
  *frameHierarchy = loader.ReleaseRoot();
  // Fetched even when the caller wants no controller; the reference is then dropped below.
  ID3DXAnimationController* controller = loader.ReleaseController();
  if (animController)
    *animController = controller;
  else if (controller)
    controller->Release();
  return D3D_OK;
}
