#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/mesh/d3dx_skin_info.h"
#include "platform/gfx/mesh/mesh_vertices.h"

namespace gfx_mesh {
namespace {

struct Bone {
  std::optional<std::string> name;
  D3DXMATRIX offset;
  std::vector<uint32_t> vertices;
  std::vector<float> weights;
};

struct SkinningSums {
  std::vector<D3DXVECTOR3> positions;
  std::vector<D3DXVECTOR3> normals;
  std::vector<uint8_t> moved;
};

class SkinInfo final : public ID3DXSkinInfo {
 public:
  SkinInfo(uint32_t vertices, uint32_t bones) : vertices_(vertices), bones_(bones) {
    for (Bone& bone : bones_) D3DXMatrixIdentity(&bone.offset);
  }

  uint32_t GetNumBones() override { return static_cast<uint32_t>(bones_.size()); }
  uint32_t GetNumVertices() override { return vertices_; }
  const char* GetBoneName(uint32_t bone) override {
    return bone < bones_.size() && bones_[bone].name ? bones_[bone].name->c_str() : nullptr;
  }
  HRESULT SetBoneName(uint32_t bone, const char* name) override {
    if (bone >= bones_.size() || !name) return D3DERR_INVALIDCALL;
    bones_[bone].name = name;
    return D3D_OK;
  }
  D3DXMATRIX* GetBoneOffsetMatrix(uint32_t bone) override {
    return bone < bones_.size() ? &bones_[bone].offset : nullptr;
  }
  HRESULT SetBoneOffsetMatrix(uint32_t bone, const D3DXMATRIX* offset) override {
    if (bone >= bones_.size() || !offset) return D3DERR_INVALIDCALL;
    bones_[bone].offset = *offset;
    return D3D_OK;
  }
  HRESULT SetBoneInfluence(uint32_t bone, uint32_t count, const uint32_t* vertices,
                           const float* weights) override {
    if (bone >= bones_.size() || (count && (!vertices || !weights)) || count > vertices_)
      return D3DERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; ++i)
      if (vertices[i] >= vertices_) return D3DERR_INVALIDCALL;
    bones_[bone].vertices.assign(vertices, vertices + count);
    bones_[bone].weights.assign(weights, weights + count);
    return D3D_OK;
  }
  uint32_t GetNumBoneInfluences(uint32_t bone) override {
    return bone < bones_.size() ? static_cast<uint32_t>(bones_[bone].vertices.size()) : 0;
  }
  HRESULT GetBoneInfluence(uint32_t bone, uint32_t* vertices, float* weights) override {
    if (bone >= bones_.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
    std::copy(bones_[bone].vertices.begin(), bones_[bone].vertices.end(), vertices);
    std::copy(bones_[bone].weights.begin(), bones_[bone].weights.end(), weights);
    return D3D_OK;
  }

  HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    const uint32_t length = D3DXGetDeclLength(declaration);
    if (declaration[length].Stream != 0xFF || !FindElement(declaration, D3DDECLUSAGE_POSITION, 0) ||
        D3DXGetDeclVertexSize(declaration, 0) == 0)
      return D3DERR_INVALIDCALL;
    std::copy(declaration, declaration + length + 1, declaration_);
    return D3D_OK;
  }
  HRESULT SetFVF(uint32_t fvf) override {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    return FAILED(hr) ? hr : SetDeclaration(declaration);
  }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    std::copy(declaration_, declaration_ + D3DXGetDeclLength(declaration_) + 1, declaration);
    return D3D_OK;
  }
  uint32_t GetFVF() override {
    uint32_t fvf = 0;
    return SUCCEEDED(D3DXFVFFromDeclarator(declaration_, &fvf)) ? fvf : 0;
  }

  HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms,
                            const D3DXMATRIX* boneInvTransposeTransforms, const void* source,
                            void* destination) override {
    if (!boneTransforms || !source || !destination) return D3DERR_INVALIDCALL;
    const uint32_t stride = D3DXGetDeclVertexSize(declaration_, 0);
    const ElementSlot position = FindElement(declaration_, D3DDECLUSAGE_POSITION, 0);
    const ElementSlot normal = FindElement(declaration_, D3DDECLUSAGE_NORMAL, 0);
    if (!position || stride == 0) return D3DERR_INVALIDCALL;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    if (from != to) std::memmove(to, from, size_t{vertices_} * stride);

    // Skinning runs every frame on the drawing thread and the skinning workers alike: each
    // thread keeps its sums between calls so that a steady frame allocates nothing.
    thread_local SkinningSums sums;
    std::vector<D3DXVECTOR3>& positions = sums.positions;
    std::vector<D3DXVECTOR3>& normals = sums.normals;
    std::vector<uint8_t>& moved = sums.moved;
    positions.assign(vertices_, D3DXVECTOR3(0, 0, 0));
    normals.assign(vertices_, D3DXVECTOR3(0, 0, 0));
    moved.assign(vertices_, 0);
    for (size_t b = 0; b < bones_.size(); ++b) {
      const Bone& bone = bones_[b];
      const D3DXMATRIX& matrix = boneTransforms[b];
      const D3DXMATRIX& normalMatrix =
          boneInvTransposeTransforms ? boneInvTransposeTransforms[b] : matrix;
      for (size_t i = 0; i < bone.vertices.size(); ++i) {
        const uint32_t v = bone.vertices[i];
        const float weight = bone.weights[i];
        const D3DXVECTOR3 p = ReadVector3(from + size_t{v} * stride, position);
        D3DXVECTOR3 moved_p;
        D3DXVec3TransformCoord(&moved_p, &p, &matrix);
        positions[v] += moved_p * weight;
        if (normal) {
          const D3DXVECTOR3 n = ReadVector3(from + size_t{v} * stride, normal);
          D3DXVECTOR3 moved_n;
          D3DXVec3TransformNormal(&moved_n, &n, &normalMatrix);
          normals[v] += moved_n * weight;
        }
        moved[v] = 1;
      }
    }
    for (uint32_t v = 0; v < vertices_; ++v) {
      if (!moved[v]) continue;
      WriteVector3(to + size_t{v} * stride, position, positions[v]);
      if (normal) WriteVector3(to + size_t{v} * stride, normal, normals[v]);
    }
    return D3D_OK;
  }

  HRESULT Clone(ID3DXSkinInfo** clone) override {
    if (!clone) return D3DERR_INVALIDCALL;
    auto* copy = new SkinInfo(vertices_, 0);
    copy->bones_ = bones_;
    std::copy(declaration_, declaration_ + MAX_FVF_DECL_SIZE, copy->declaration_);
    *clone = copy;
    return D3D_OK;
  }

 private:
  ~SkinInfo() override = default;
  uint32_t vertices_;
  std::vector<Bone> bones_;
  D3DVERTEXELEMENT9 declaration_[MAX_FVF_DECL_SIZE] = {D3DDECL_END()};
};

}  // namespace
}  // namespace gfx_mesh

HRESULT D3DXCreateSkinInfo(uint32_t numVertices, const D3DVERTEXELEMENT9* declaration,
                           uint32_t numBones, ID3DXSkinInfo** skinInfo) {
  if (!skinInfo || !declaration) return D3DERR_INVALIDCALL;
  *skinInfo = nullptr;
  if (numVertices > kMaxMeshVertices || numBones > kMaxSkinBones) return E_OUTOFMEMORY;
  auto made = ComPtr<ID3DXSkinInfo>::Adopt(new gfx_mesh::SkinInfo(numVertices, numBones));
  const HRESULT hr = made->SetDeclaration(declaration);
  if (FAILED(hr)) return hr;
  *skinInfo = made.get();
  (*skinInfo)->AddRef();
  return D3D_OK;
}

HRESULT D3DXCreateSkinInfoFVF(uint32_t numVertices, uint32_t fvf, uint32_t numBones,
                              ID3DXSkinInfo** skinInfo) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
  if (FAILED(hr)) return hr;
  return D3DXCreateSkinInfo(numVertices, declaration, numBones, skinInfo);
}
