#pragma once
// What the X-file loader tests share: an allocator that keeps copies of everything it is given
// and counts what is alive, a user-data hook that records (and can refuse) what reaches it, X
// files written from model descriptions, and a text summary of a loaded hierarchy so that two
// loads can be compared whole.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/mesh_load/d3dx_mesh_load.h"
#include "tools/xfile_writer/figure_description.h"
#include "tools/xfile_writer/xfile_tree.h"

namespace mesh_load_test {

struct RecordedContainer {
  D3DXMESHCONTAINER header{};
  std::string name;
  ComPtr<ID3DXMesh> mesh;
  ComPtr<ID3DXSkinInfo> skin;
  std::vector<D3DXMATERIAL> materials;
  std::vector<std::unique_ptr<std::string>> textures;
  std::vector<uint32_t> adjacency;
};

class RecordingAllocator final : public ID3DXAllocateHierarchy {
 public:
  // Answered by the n-th CreateMeshContainer call (counting from 1) instead of making one.
  int failContainerNumber = 0;
  HRESULT failContainerWith = E_FAIL;

  HRESULT CreateFrame(const char* name, D3DXFRAME** newFrame) override;
  HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE* effectInstances, uint32_t numMaterials,
                              const uint32_t* adjacency, ID3DXSkinInfo* skinInfo,
                              D3DXMESHCONTAINER** newMeshContainer) override;
  HRESULT DestroyFrame(D3DXFRAME* frame) override;
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* meshContainer) override;

  size_t LiveFrames() const { return frames_.size(); }
  size_t LiveContainers() const { return containers_.size(); }
  RecordedContainer& Recorded(const D3DXMESHCONTAINER* container) { return *containers_.at(container); }
  int containersMade = 0;

 private:
  struct RecordedFrame {
    D3DXFRAME header{};
    std::string name;
  };
  std::map<const D3DXFRAME*, std::unique_ptr<RecordedFrame>> frames_;
  std::map<const D3DXMESHCONTAINER*, std::unique_ptr<RecordedContainer>> containers_;
};

class RecordingUserData final : public ID3DXLoadUserData {
 public:
  // Each call adds "top <type>", "frame <frame name> <type>" or "mesh <container name> <type>".
  std::vector<std::string> calls;
  // Material names of every MeshMaterialName block, as read from its data.
  std::vector<std::string> materialNames;
  // The call (counting from 1) answered with this result.
  int failCallNumber = 0;
  HRESULT failWith = E_FAIL;

  HRESULT LoadTopLevelData(ID3DXFileData* childData) override;
  HRESULT LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* childData) override;
  HRESULT LoadMeshChildData(D3DXMESHCONTAINER* meshContainer, ID3DXFileData* childData) override;

 private:
  HRESULT Record(std::string call);
};

// The hierarchy a load gave, released through its allocator when the holder goes.
struct LoadedHierarchy {
  RecordingAllocator allocator;
  RecordingUserData userData;
  D3DXFRAME* root = nullptr;
  ComPtr<ID3DXAnimationController> controller;
  HRESULT Load(const std::vector<uint8_t>& file, uint32_t options = D3DXMESH_SYSTEMMEM);
  ~LoadedHierarchy();
};

xfile_writer::FigureDescription ReadFigure(const char* description);
std::vector<uint8_t> WriteFigure(const char* description, xfile_writer::XEncoding encoding);
std::vector<uint8_t> WriteSampleFigure(xfile_writer::XEncoding encoding);

// Frames (names, matrices, order), containers (layout, vertices, indices, attributes,
// materials, textures, adjacency, bones) and the controller's sets and keys, one line each.
std::string Summarize(D3DXFRAME* root, RecordingAllocator& allocator, ID3DXAnimationController* controller);

std::string TypeName(ID3DXFileData* data);
// The floats of one vertex, and every index (16- or 32-bit) widened.
std::vector<float> VertexFloats(ID3DXMesh* mesh, uint32_t vertex);
std::vector<uint32_t> MeshIndices(ID3DXMesh* mesh);

}  // namespace mesh_load_test
