#pragma once
// A mesh container of a model: the D3DX container fields, then what the engine keeps per
// container: its reference count, where its textures are looked for, vertex-colour alpha, one
// name, texture, second texture and special flag per material, the subset records a placed
// model attaches, and for a skinned container the bind-pose mesh and the bone matrix slots.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"

class D3DTexture;
struct SModelSubset;

struct D3DMesh : D3DXMESHCONTAINER {
  // Listed in the container list with a count of 1, no materials and alpha 255.
  explicit D3DMesh(const char* name);
  D3DMesh(const D3DMesh&) = delete;
  D3DMesh& operator=(const D3DMesh&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference; the last one destroys the container (not its chain).
  void Release();

  // Materials as given (ambient := diffuse, no texture file name kept), one texture each
  // loaded beside `directory` (else beside the source path); E_OUTOFMEMORY when the arrays
  // cannot be made.
  HRESULT SetMaterials(const char* directory, const D3DXMATERIAL* materials, uint32_t count);
  // Replaces every material name.
  HRESULT SetMaterialNames(const std::vector<std::optional<std::string>>& names);
  // A copy of this container and the rest of its chain; null when any part fails.
  D3DMesh* Clone() const;
  // Three entries per face of the mesh, copied.
  void SetAdjacency(const uint32_t* adjacency, uint32_t faces);
  // Reads the mesh's attribute table into this container.
  HRESULT ReadAttributeTable();

  // The world transform of a container of `frame`: identity when skinned, else the frame's
  // combined matrix; also kept as the device holder's current world matrix.
  static HRESULT SetWorld(D3DXFRAME* frame, D3DMesh* mesh);
  // Draws every subset of the container, a container of `frame`.
  static HRESULT Draw(D3DXFRAME* frame, D3DMesh* mesh);

  bool IsSkinned() const { return pSkinInfo != nullptr; }
  // The mesh the vertex colours live in: the bind-pose mesh when skinned.
  ID3DXMesh* ColourMesh() const { return bindPoseMesh ? bindPoseMesh : MeshData.pMesh; }
  void SetName(const char* name);

  int32_t refCount = 1;
  std::optional<std::string> sourcePath;
  uint32_t alpha = 255;
  std::vector<uint32_t> savedColors;
  std::vector<std::optional<std::string>> materialNames;
  std::vector<D3DTexture*> textures;
  std::vector<D3DTexture*> secondTextures;
  std::vector<uint32_t> specialTextureFlags;
  // Attached by a placed model; freed through the deleter it was attached with.
  std::unique_ptr<SModelSubset, void (*)(SModelSubset*)> subsets{nullptr, nullptr};
  uint32_t subsetUseCount = 0;
  ID3DXMesh* bindPoseMesh = nullptr;
  std::vector<D3DXATTRIBUTERANGE> attributeTable;
  std::vector<D3DXMATRIX*> boneSlots;

 private:
  ~D3DMesh();
  // A copy of this container alone.
  D3DMesh* CloneOne() const;

  std::optional<std::string> nameText_;
  std::vector<D3DXMATERIAL> materials_;
  std::vector<uint32_t> adjacency_;
};
