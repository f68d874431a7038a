/*
 * Builds, copies and frees mesh containers. The raw pointers of the D3DX base (Name, pMaterials,
 * pAdjacency) point into vectors and strings the container owns, so each is set again whenever its
 * storage changes. Meshes, skin and textures are held by reference count and dropped in the
 * destructor, which the last Release runs. Construction and destruction also keep the list of
 * containers up to date, and cloning goes through the same constructor and Release.
 */
#include "model/object/d3d_mesh.h"

#include <new>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/object/d3d_frame.h"
#include "model/object/mesh_layout_choice.h"
#include "model/object/model_log.h"
#include "model/object/model_registry.h"
#include "model/object/skinning.h"
#include "model/object/texture_file_name.h"
#include "platform/gfx/mesh/d3dx_skin_info.h"
#include "vlib/text/cp932_file_part.h"

namespace {

void ReleaseTextures(std::vector<D3DTexture*>& textures) {
  for (D3DTexture*& texture : textures) D3DTexture::ReleaseSlot(&texture);
}

// A copy of `source` on its own device, in its layout and with its options.
HRESULT CopyMesh(ID3DXMesh* source, ID3DXMesh** copy) {
  // GetDevice adds a reference; adopting it gives that reference back on every return path.
  IDirect3DDevice9Ex* device = nullptr;
  source->GetDevice(&device);
  ComPtr<IDirect3DDevice9Ex> deviceReference = ComPtr<IDirect3DDevice9Ex>::Adopt(device);
  // An FVF code cannot express every vertex declaration, so cloning by declaration is the path
  // that keeps any layout.
  if (MeshCopiesKeepDeclaration()) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT read = source->GetDeclaration(declaration);
    if (FAILED(read)) return read;
    return source->CloneMesh(source->GetOptions(), declaration, device, copy);
  }
  return source->CloneMeshFVF(source->GetOptions(), source->GetFVF(), device, copy);
}

// Looks at the file part alone, so an '@' in a folder name does not count. A texture that failed
// to load is null and gives false.
bool StartsWithAt(const D3DTexture* texture) {
  if (!texture || !texture->fileName) return false;
  return FilePartCp932(texture->fileName->c_str()).starts_with('@');
}

}  // namespace

D3DMesh::D3DMesh(const char* name) : D3DXMESHCONTAINER{} {
  SetName(name);
  ListModelMesh(this);
}

// The model lock is held from the first release until the container is off the list.
D3DMesh::~D3DMesh() {
  platform::sync::LockGuard guard(ModelLock());
  if (MeshData.pMesh) MeshData.pMesh->Release();
  if (bindPoseMesh) bindPoseMesh->Release();
  ReleaseTextures(textures);
  ReleaseTextures(secondTextures);
  if (pSkinInfo) pSkinInfo->Release();
  UnlistModelMesh(this);
}

void D3DMesh::Release() {
  if (--refCount == 0) delete this;
}

void D3DMesh::SetName(const char* name) {
  // Name must follow nameText_ at once, because assigning the string can move or free the old
  // characters.
  nameText_ = name ? std::optional<std::string>(name) : std::nullopt;
  Name = nameText_ ? nameText_->data() : nullptr;
}

HRESULT D3DMesh::SetMaterials(const char* directory, const D3DXMATERIAL* materials, uint32_t count) {
  try {
    // The materials are copied, but the file names they point to stay the caller's; they are read
    // from `materials` below and must live until this returns.
    materials_.assign(materials, materials + count);
    materialNames.assign(count, std::nullopt);
    textures.assign(count, nullptr);
    secondTextures.assign(count, nullptr);
    specialTextureFlags.assign(count, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  pMaterials = materials_.data();
  NumMaterials = count;
  // An explicit directory wins, then the source path, then an empty folder.
  const std::string folder = directory ? directory : sourcePath ? *sourcePath : std::string();
  for (uint32_t i = 0; i < count; ++i) {
    D3DXMATERIAL& material = materials_[i];
    // The pointer belongs to the caller and would dangle in the kept copy.
    material.pTextureFilename = nullptr;
    material.MatD3D.Ambient = material.MatD3D.Diffuse;
    const TextureFileName split = SplitTextureFileName(materials[i].pTextureFilename);
    if (split.materialName) materialNames[i] = split.materialName;
    if (split.texture.empty()) continue;
    const std::optional<std::string> path = TexturePathBeside(folder, split.texture);
    if (!path) continue;
    // A texture that cannot be loaded is no error: its slot stays null and the material is drawn
    // untextured.
    if (FAILED(LoadTexture(path->c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &textures[i])))
      textures[i] = nullptr;
    if (StartsWithAt(textures[i])) specialTextureFlags[i] = 1;
  }
  return S_OK;
}

HRESULT D3DMesh::SetMaterialNames(const std::vector<std::optional<std::string>>& names) {
  materialNames = names;
  return S_OK;
}

void D3DMesh::SetAdjacency(const uint32_t* adjacency, uint32_t faces) {
  if (adjacency) {
    // One entry per triangle edge: 12 faces need 36 entries in `adjacency`.
    adjacency_.assign(adjacency, adjacency + size_t{faces} * 3);
  } else {
    adjacency_.clear();
  }
  pAdjacency = adjacency_.empty() ? nullptr : adjacency_.data();
}

// Asks for the count first, then fills a table of that size; a failed read leaves the table empty.
// MeshData.pMesh must not be null.
HRESULT D3DMesh::ReadAttributeTable() {
  ID3DXMesh* mesh = MeshData.pMesh;
  uint32_t size = 0;
  HRESULT result = mesh->GetAttributeTable(nullptr, &size);
  if (FAILED(result)) return result;
  attributeTable.resize(size);
  result = mesh->GetAttributeTable(attributeTable.data(), &size);
  attributeTable.resize(SUCCEEDED(result) ? size : 0);
  return result;
}

D3DMesh* D3DMesh::Clone() const {
  D3DMesh* head = nullptr;
  D3DMesh* previous = nullptr;
  for (const D3DMesh* source = this; source; source = static_cast<const D3DMesh*>(source->pNextMeshContainer)) {
    D3DMesh* copy = source->CloneOne();
    if (!copy) {
      for (D3DMesh* done = head; done;) {
        // The link is read before Release, which may delete the container. Release does not follow
        // the chain, so each copy is dropped by itself.
        D3DMesh* next = static_cast<D3DMesh*>(done->pNextMeshContainer);
        done->Release();
        done = next;
      }
      return nullptr;
    }
    if (previous) {
      previous->pNextMeshContainer = copy;
    } else {
      head = copy;
    }
    previous = copy;
  }
  return head;
}

// Every failure releases the half-made copy, whose destructor frees just what was set so far.
// Meshes and skin are cloned, textures are shared, and bone slots and subset records are not
// carried over.
D3DMesh* D3DMesh::CloneOne() const {
  auto* copy = new D3DMesh(Name);
  auto fail = [copy]() -> D3DMesh* {
    copy->Release();
    return nullptr;
  };
  copy->sourcePath = sourcePath;
  copy->MeshData.Type = MeshData.Type;
  if (MeshData.pMesh && FAILED(CopyMesh(MeshData.pMesh, &copy->MeshData.pMesh))) return fail();
  if (bindPoseMesh && FAILED(CopyMesh(bindPoseMesh, &copy->bindPoseMesh))) return fail();
  if (pSkinInfo && FAILED(pSkinInfo->Clone(&copy->pSkinInfo))) return fail();
  copy->materialNames = materialNames;
  copy->materials_ = materials_;
  // Must point into the copy's own vector; the source's storage may go away first.
  copy->pMaterials = copy->materials_.empty() ? nullptr : copy->materials_.data();
  copy->NumMaterials = NumMaterials;
  copy->specialTextureFlags = specialTextureFlags;
  copy->textures = textures;
  copy->secondTextures = secondTextures;
  // The vectors copied bare pointers, so each needs its own reference. No failing return may come
  // between the copy and these calls, or the destructor would drop references never taken.
  for (D3DTexture* texture : copy->textures)
    if (texture) texture->AddRef();
  for (D3DTexture* texture : copy->secondTextures)
    if (texture) texture->AddRef();
  copy->adjacency_ = adjacency_;
  copy->pAdjacency = copy->adjacency_.empty() ? nullptr : copy->adjacency_.data();
  // The table is read from the new mesh, not copied from the source.
  if (copy->MeshData.pMesh && FAILED(copy->ReadAttributeTable())) return fail();
  copy->alpha = alpha;
  copy->savedColors = savedColors;
  return copy;
}

HRESULT D3DMesh::SetWorld(D3DXFRAME* frame, D3DMesh* mesh) {
  if (!g_D3DApplication || !g_D3DApplication->device) return E_FAIL;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Skinned vertices are drawn as already placed in the world, so the frame's matrix must not be
  // applied to them again.
  const D3DXMATRIX* world = mesh->IsSkinned() ? &identity : &static_cast<D3DFrame*>(frame)->combined;
  D3D_SetTransform(D3DTS_WORLD, world);
  return S_OK;
}
