// The material-name pass: before the hierarchy is read, the names of the materials of every
// mesh, in file order, so that containers can be given names their texture names do not carry.
#include "model/object/allocate_hierarchy.h"
#include "model/object/model_file_guids.h"
#include "model/object/model_log.h"

namespace {

// Asks for the length first, then reads the name and cuts it at the first null character, as the
// reported size may count the terminator. A failed read gives the same empty string as an unnamed
// object.
std::string DataName(ID3DXFileData* data) {
  size_t size = 0;
  if (FAILED(data->GetName(nullptr, &size)) || size == 0) return std::string();
  std::string name(size, '\0');
  if (FAILED(data->GetName(name.data(), &size))) return std::string();
  name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
  return name;
}

// Appends to the newest list, so `lists` must hold at least one.
void AddMaterialName(std::vector<MaterialNameList>& lists, std::string name) {
  std::vector<std::string>& last = lists.back().names;
  last.push_back(std::move(name));
  const std::vector<std::string>& first = lists.front().names;
  // An unnamed material borrows the name at the same position in the first list, which holds
  // materials met before any mesh. With "skin" and "hair" there, a mesh's unnamed second material
  // becomes "hair"; an unnamed third one stays empty.
  if (last.back().empty() && first.size() >= last.size()) last.back() = first[last.size() - 1];
}

HRESULT CollectMaterialNames(std::vector<MaterialNameList>& lists, ID3DXFileData* data);

// The children of a data object or of the file's enumeration.
template <typename Parent>
HRESULT CollectChildren(std::vector<MaterialNameList>& lists, Parent* parent) {
  size_t count = 0;
  HRESULT result = parent->GetChildren(&count);
  if (FAILED(result)) return result;
  for (size_t i = 0; i < count; ++i) {
    ID3DXFileData* child = nullptr;
    result = parent->GetChild(i, &child);
    // Running out of objects before the count is reached is a normal end, not an error.
    if (result == D3DXFERR_NOMOREOBJECTS) return S_OK;
    if (FAILED(result)) return result;
    // Owns the child's reference during the recursion, so that the early return below releases it
    // too.
    const ComPtr<ID3DXFileData> held = ComPtr<ID3DXFileData>::Adopt(child);
    result = CollectMaterialNames(lists, child);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT CollectMaterialNames(std::vector<MaterialNameList>& lists, ID3DXFileData* data) {
  GUID type{};
  const HRESULT result = data->GetType(&type);
  if (FAILED(result)) return result;
  // Materials are leaves here: their own children, such as texture names, are not visited.
  if (type == kGuidMaterial) {
    AddMaterialName(lists, DataName(data));
    return S_OK;
  }
  if (type == kGuidMesh) {
    // The list is pushed before the children are walked, so that the mesh's materials land in it.
    // A mesh without materials still gets a list, which keeps the lists in step with the order of
    // meshes in the file.
    lists.push_back(MaterialNameList{DataName(data), {}});
    return CollectChildren(lists, data);
  }
  // Frames and material lists are only passed through. Other types are skipped together with what
  // lies below them.
  if (type == kGuidFrame || type == kGuidMeshMaterialList) return CollectChildren(lists, data);
  return S_OK;
}

HRESULT WalkFile(std::vector<MaterialNameList>& lists, const void* data, size_t size) {
  ID3DXFile* rawFile = nullptr;
  HRESULT result = D3DXFileCreate(&rawFile);
  if (FAILED(result)) return result;
  const ComPtr<ID3DXFile> file = ComPtr<ID3DXFile>::Adopt(rawFile);
  // The templates are registered before the enumeration is created, because the parser needs them
  // to make sense of the objects it reads.
  result = file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  if (FAILED(result)) return result;
  // The size leaves out the terminating null of the text.
  result = file->RegisterTemplates(kMeshMaterialNameTemplateText, sizeof kMeshMaterialNameTemplateText - 1);
  if (FAILED(result)) return result;
  const D3DXF_FILELOADMEMORY memory{data, size, nullptr};
  ID3DXFileEnumObject* rawEnum = nullptr;
  result = file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &rawEnum);
  if (FAILED(result)) return result;
  const ComPtr<ID3DXFileEnumObject> objects = ComPtr<ID3DXFileEnumObject>::Adopt(rawEnum);
  return CollectChildren(lists, objects.get());
}

}  // namespace

HRESULT AllocateHierarchy::LoadMaterialNames(const void* data, size_t size) {
  // Starts over with one unnamed list for materials that stand before the first mesh;
  // AddMaterialName relies on it. After a failure the lists keep what was collected up to then.
  lists_.assign(1, MaterialNameList{});
  const HRESULT result = WalkFile(lists_, data, size);
  if (FAILED(result)) LogModelFailure("AllocateHierarchy::LoadMaterialNames", result);
  return result;
}
