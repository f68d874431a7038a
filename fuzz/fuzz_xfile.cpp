// X files in any encoding: any bytes open or fail with a log line, and whatever opens can be
// walked whole, references followed, every object's name read and data locked. The bytes are then
// loaded as the game loads a model (the material-name pass, the hierarchy with its meshes,
// skins, materials, animation sets and the engine's own blocks), and read by the joined-mesh
// loader; each gives a model or fails without one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/object/d3d_object.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/mesh_load/d3dx_mesh_load.h"
#include "platform/gfx/xfile/xfile.h"
#include "tools/xfile_writer/figure_templates.h"

namespace {

using xfile_writer::kMeshMaterialNameTemplate;

ID3DXFile* TemplatesFile() {
  static ID3DXFile* const file = [] {
    ID3DXFile* created = nullptr;
    if (FAILED(D3DXFileCreate(&created)) ||
        FAILED(created->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES)) ||
        FAILED(created->RegisterTemplates(kMeshMaterialNameTemplate, sizeof kMeshMaterialNameTemplate - 1)))
      std::abort();
    return created;
  }();
  return file;
}

// A file that opens promises that following every reference ends, and soon: the walk trusts it.
void WalkXData(ID3DXFileData* data) {
  size_t nameSize = 0;
  if (FAILED(data->GetName(nullptr, &nameSize)) || nameSize == 0) std::abort();
  std::string name(nameSize, '\0');
  if (FAILED(data->GetName(name.data(), &nameSize)) || name.back() != '\0') std::abort();
  size_t size = 0;
  const void* bytes = nullptr;
  if (FAILED(data->Lock(&size, &bytes))) std::abort();
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = sum + static_cast<const uint8_t*>(bytes)[i];
  data->Unlock();
  size_t children = 0;
  data->GetChildren(&children);
  for (size_t i = 0; i <= children; ++i) {
    ComPtr<ID3DXFileData> child;
    const HRESULT hr = data->GetChild(i, child.put());
    if (i == children ? hr != D3DXFERR_NOMOREOBJECTS : FAILED(hr)) std::abort();
    if (child) WalkXData(child.get());
  }
}

void LoadAsTheGameDoes(const uint8_t* data, size_t size) {
  auto* object = new D3DObject();
  const HRESULT hr = object->LoadObjectData(data, static_cast<uint32_t>(size), "mesh\\chr\\fuzz.x", D3DXMESH_MANAGED);
  if (SUCCEEDED(hr) != (object->rootFrame != nullptr)) std::abort();
  if (SUCCEEDED(hr) && object->controller) object->AssignEvent();
  object->Release();
}

// Limits per input that a walk growing faster than its file, or memory taken on a count's word,
// overruns at once; appended, so that they win over the runner's own.
std::vector<char*> argumentsWithLimits;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char timeout[] = "-timeout=5";
  static char rss[] = "-rss_limit_mb=512";
  static char mallocLimit[] = "-malloc_limit_mb=64";
  argumentsWithLimits.assign(*argv, *argv + *argc);
  argumentsWithLimits.insert(argumentsWithLimits.end(), {timeout, rss, mallocLimit});
  argumentsWithLimits.push_back(nullptr);
  *argc = static_cast<int>(argumentsWithLimits.size() - 1);
  *argv = argumentsWithLimits.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<ID3DXFileEnumObject> top;
  const D3DXF_FILELOADMEMORY memory{data, size, "fuzz.x"};
  if (FAILED(TemplatesFile()->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, top.put()))) {
    if (top) std::abort();
  } else {
    size_t count = 0;
    top->GetChildren(&count);
    for (size_t i = 0; i < count; ++i) {
      ComPtr<ID3DXFileData> object;
      if (FAILED(top->GetChild(i, object.put()))) std::abort();
      WalkXData(object.get());
    }
  }
  LoadAsTheGameDoes(data, size);
  ComPtr<ID3DXMesh> mesh;
  ComPtr<ID3DXBuffer> adjacency, materials;
  uint32_t materialCount = 0;
  const HRESULT hr = D3DXLoadMeshFromXInMemory(data, static_cast<uint32_t>(size), D3DXMESH_SYSTEMMEM, nullptr,
                                               adjacency.put(), materials.put(), nullptr, &materialCount, mesh.put());
  if (FAILED(hr) == static_cast<bool>(mesh) || FAILED(hr) == static_cast<bool>(materials)) std::abort();
  return 0;
}
