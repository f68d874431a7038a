// Loading X files from memory through the hierarchy loader, each in text, binary and
// MSZIP-compressed form: the sample figure (a skinned mesh of a few hundred triangles, three
// frames, four animation sets) and a 100 x 100 grid of 20,000 triangles with normals and
// texture coordinates. Both are written by the X-file writer at start.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/mesh_load/d3dx_mesh_load.h"
#include "tools/data/description_lines.h"
#include "tools/xfile_writer/figure_tree.h"

namespace {

using xfile_writer::XEncoding;
using xfile_writer::XObject;

constexpr int kGridCells = 100;

// Frames and containers that hold what they are given just long enough to be destroyed.
class BenchAllocator final : public ID3DXAllocateHierarchy {
 public:
  HRESULT CreateFrame(const char* name, D3DXFRAME** frame) override {
    // The frame lives on the heap and only its unique_ptr moves into the map, so the header
    // address given to the loader, and the name pointer inside that header, stay valid until
    // DestroyFrame. A null name becomes empty text.
    auto made = std::make_unique<Frame>();
    made->name = name ? name : "";
    made->header.Name = made->name.data();
    *frame = &made->header;
    frames_[*frame] = std::move(made);
    return S_OK;
  }
  HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData, const D3DXMATERIAL*,
                              const D3DXEFFECTINSTANCE*, uint32_t, const uint32_t*, ID3DXSkinInfo* skinInfo,
                              D3DXMESHCONTAINER** container) override {
    auto made = std::make_unique<Container>();
    made->name = name ? name : "";
    // The mesh and skin are kept in ComPtrs beside the header, not in it, so erasing the container
    // lets go of them. This method fills in just the header's name.
    made->mesh = ComPtr<ID3DXMesh>::Share(meshData->pMesh);
    made->skin = ComPtr<ID3DXSkinInfo>::Share(skinInfo);
    made->header.Name = made->name.data();
    *container = &made->header;
    containers_[*container] = std::move(made);
    return S_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    // Erasing by the header's address frees the frame together with its name. Siblings and
    // children are not followed here; D3DXFrameDestroy walks the tree and calls back for each.
    frames_.erase(frame);
    return S_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) override {
    containers_.erase(container);
    return S_OK;
  }

 private:
  struct Frame {
    D3DXFRAME header{};
    std::string name;
  };
  struct Container {
    D3DXMESHCONTAINER header{};
    std::string name;
    ComPtr<ID3DXMesh> mesh;
    ComPtr<ID3DXSkinInfo> skin;
  };
  std::map<const D3DXFRAME*, std::unique_ptr<Frame>> frames_;
  std::map<const D3DXMESHCONTAINER*, std::unique_ptr<Container>> containers_;
};

xfile_writer::XTree SampleFigure() {
  std::vector<DescriptionLine> lines;
  xfile_writer::FigureDescription figure;
  std::string error;
  if (!ReadDescription(MARROWEN_SAMPLE_MODELS "/figure.txt", lines, nullptr) ||
      !xfile_writer::ReadFigureDescription(lines, figure, error)) {
    // Ends the whole program rather than skipping one benchmark: File builds both trees together,
    // so the grid does not run without the figure either.
    std::fprintf(stderr, "xfile_load: the sample figure cannot be read: %s\n", error.c_str());
    std::exit(1);
  }
  return xfile_writer::BuildFigureTree(figure);
}

xfile_writer::XTree Grid() {
  constexpr int kSide = kGridCells + 1;
  XObject mesh{"Mesh", "grid", {}, {}, {}};
  XObject normals{"MeshNormals", "", {}, {}, {}};
  XObject uvs{"MeshTextureCoords", "", {}, {}, {}};
  mesh.Dword(kSide * kSide);
  normals.Dword(1).Float(0).Float(1).Float(0);
  uvs.Dword(kSide * kSide);
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      // Heights ripple between 0 and 0.4: x = 1, z = 0 gives 7 % 5 = 2, so 0.2. Vertices are
      // written row by row, which the index formula z * kSide + x below relies on.
      mesh.Float(static_cast<float>(x)).Float(static_cast<float>((x * 7 + z * 3) % 5) * 0.1f).Float(static_cast<float>(z));
      uvs.Float(static_cast<float>(x) / kGridCells).Float(static_cast<float>(z) / kGridCells);
    }
  mesh.Dword(kGridCells * kGridCells * 2);
  normals.Dword(kGridCells * kGridCells * 2);
  for (int z = 0; z < kGridCells; ++z)
    for (int x = 0; x < kGridCells; ++x) {
      // a and b are neighbours in one row, c and d the pair below them in the next. Cell x = 0, z
      // = 1 has a = 101, b = 102, c = 202, d = 203 and gives the triangles (101, 202, 102) and
      // (102, 202, 203), which wind the same way.
      const uint32_t a = z * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
      mesh.Dword(3).Dword(a).Dword(c).Dword(b).Dword(3).Dword(b).Dword(c).Dword(d);
      for (int t = 0; t < 2; ++t) normals.Dword(3).Dword(0).Dword(0).Dword(0);
    }
  // The children are copied in, so this has to wait until their data is complete; the same holds
  // for adding mesh to frame.
  mesh.children = {normals, uvs};
  XObject frame{"Frame", "ground", {}, {}, {}};
  frame.children.push_back(mesh);
  return xfile_writer::XTree{{}, {frame}};
}

const std::vector<uint8_t>& File(int model, XEncoding encoding) {
  static const xfile_writer::XTree trees[] = {SampleFigure(), Grid()};
  // Each pair of model and encoding is encoded on first use and then reused. A std::map does not
  // move its elements as it grows, so references returned earlier stay valid.
  static std::map<std::pair<int, XEncoding>, std::vector<uint8_t>> files;
  auto& file = files[{model, encoding}];
  if (file.empty()) file = xfile_writer::EncodeXFile(trees[model], encoding);
  return file;
}

void BM_LoadHierarchy(benchmark::State& state) {
  const auto encoding = static_cast<XEncoding>(state.range(1));
  const std::vector<uint8_t>& file = File(static_cast<int>(state.range(0)), encoding);
  BenchAllocator allocator;
  for (auto _ : state) {
    D3DXFRAME* root = nullptr;
    ComPtr<ID3DXAnimationController> controller;
    const HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(file.data(), static_cast<uint32_t>(file.size()),
                                                          D3DXMESH_SYSTEMMEM, nullptr, &allocator, nullptr, &root,
                                                          controller.put());
    if (FAILED(hr)) {
      state.SkipWithError("the load failed");
      break;
    }
    // This sits inside the timed loop, so teardown is measured with the load. It also empties the
    // allocator, which would otherwise grow with each iteration.
    D3DXFrameDestroy(root, &allocator);
  }
  state.SetLabel(std::string(state.range(0) == 0 ? "figure " : "grid ") +
                 (encoding == XEncoding::Text ? "text" : encoding == XEncoding::Binary ? "binary" : "compressed"));
  // The rate counts encoded bytes, so for the compressed form it is in compressed bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

}  // namespace

BENCHMARK(BM_LoadHierarchy)
    ->ArgsProduct({{0, 1},
                   {static_cast<int>(XEncoding::Text), static_cast<int>(XEncoding::Binary),
                    static_cast<int>(XEncoding::Compressed)}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
