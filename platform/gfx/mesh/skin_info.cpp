#include <algorithm>
#include <cstring>
#include <mutex>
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

// The influences of a skin listed vertex by vertex: each vertex's (bone, weight) pairs in the
// order the bone-by-bone sum visits them (bone by bone, each bone's list in its order), so that a
// vertex's sum is built alone, with the same additions in the same order. Vertices are grouped by
// their number of influences, so that the loop over a group has a fixed count.
struct SkinBlendPlan {
  struct Group {
    uint32_t influences = 0;
    uint32_t firstVertex = 0;  // into `vertices`
    uint32_t vertexCount = 0;
    size_t firstEntry = 0;     // into `bones` and `weights`
  };
  std::vector<Group> groups;
  std::vector<uint32_t> vertices;
  std::vector<uint32_t> bones;
  std::vector<float> weights;
};

SkinBlendPlan MakeSkinBlendPlan(uint32_t vertexCount, const std::vector<Bone>& bones) {
  std::vector<uint32_t> counts(vertexCount, 0);
  for (const Bone& bone : bones)
    for (uint32_t v : bone.vertices) ++counts[v];
  // Each vertex's pairs in visiting order, vertex after vertex.
  std::vector<size_t> start(size_t{vertexCount} + 1, 0);
  for (uint32_t v = 0; v < vertexCount; ++v) start[v + 1] = start[v] + counts[v];
  std::vector<uint32_t> pairBones(start.back());
  std::vector<float> pairWeights(start.back());
  std::vector<size_t> next(start.begin(), start.end() - 1);
  for (size_t b = 0; b < bones.size(); ++b) {
    for (size_t i = 0; i < bones[b].vertices.size(); ++i) {
      const size_t at = next[bones[b].vertices[i]]++;
      pairBones[at] = static_cast<uint32_t>(b);
      pairWeights[at] = bones[b].weights[i];
    }
  }
  uint32_t most = 0;
  for (uint32_t count : counts) most = std::max(most, count);
  SkinBlendPlan plan;
  plan.bones.reserve(pairBones.size());
  plan.weights.reserve(pairWeights.size());
  for (uint32_t influences = 1; influences <= most; ++influences) {
    SkinBlendPlan::Group group{influences, static_cast<uint32_t>(plan.vertices.size()), 0, plan.bones.size()};
    for (uint32_t v = 0; v < vertexCount; ++v) {
      if (counts[v] != influences) continue;
      plan.vertices.push_back(v);
      plan.bones.insert(plan.bones.end(), pairBones.begin() + static_cast<std::ptrdiff_t>(start[v]),
                        pairBones.begin() + static_cast<std::ptrdiff_t>(start[v + 1]));
      plan.weights.insert(plan.weights.end(), pairWeights.begin() + static_cast<std::ptrdiff_t>(start[v]),
                          pairWeights.begin() + static_cast<std::ptrdiff_t>(start[v + 1]));
      ++group.vertexCount;
    }
    if (group.vertexCount) plan.groups.push_back(group);
  }
  return plan;
}

// Four floats worked on at once. Each lane does what the one-component code does, operation
// for operation: a row transform is ((x * row1 + y * row2) + z * row3) + w * row4 as
// D3DXVec3TransformCoord and D3DXVec3TransformNormal compute each component, the coordinate is
// divided by its w, scaled by the weight and added to the sum, which starts at zero.
typedef float SkinLanes __attribute__((vector_size(16)));

inline SkinLanes SkinSplat(float value) { return SkinLanes{value, value, value, value}; }

inline SkinLanes SkinRow(const D3DXMATRIX& matrix, int row) {
  SkinLanes lanes;
  std::memcpy(&lanes, &matrix.m[row][0], sizeof lanes);
  return lanes;
}

inline SkinLanes SkinTransformRow(SkinLanes x, SkinLanes y, SkinLanes z, SkinLanes w, const D3DXMATRIX& m) {
  return x * SkinRow(m, 0) + y * SkinRow(m, 1) + z * SkinRow(m, 2) + w * SkinRow(m, 3);
}

// One float of an element, splatted: a vector loaded from where three floats were just copied
// waits for the copy's stores, twice a vertex.
inline SkinLanes SkinSplatAt(const uint8_t* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return SkinSplat(value);
}

inline void SkinWriteThree(uint8_t* element, SkinLanes lanes) { std::memcpy(element, &lanes, 3 * sizeof(float)); }

// `kThreeFloats`: the position (and the normal, if any) are FLOAT3 or FLOAT4 elements, read and
// written as three floats; otherwise any layout, as ReadVector3 and WriteVector3 treat it.
template <bool kNormal, bool kThreeFloats>
void BlendSkinGroup(const SkinBlendPlan& plan, const SkinBlendPlan::Group& group, const D3DXMATRIX* matrices,
                    const D3DXMATRIX* normalMatrices, const uint8_t* from, uint8_t* to, uint32_t stride,
                    ElementSlot position, ElementSlot normal) {
  const uint32_t* vertices = plan.vertices.data() + group.firstVertex;
  const uint32_t* bones = plan.bones.data() + group.firstEntry;
  const float* weights = plan.weights.data() + group.firstEntry;
  const uint32_t influences = group.influences;
  const SkinLanes one = SkinSplat(1.0f);
  const SkinLanes zero = SkinSplat(0.0f);
  for (uint32_t j = 0; j < group.vertexCount; ++j, bones += influences, weights += influences) {
    const size_t at = size_t{vertices[j]} * stride;
    SkinLanes px, py, pz, nx = zero, ny = zero, nz = zero;
    if constexpr (kThreeFloats) {
      const uint8_t* p = from + at + position.offset;
      px = SkinSplatAt(p);
      py = SkinSplatAt(p + sizeof(float));
      pz = SkinSplatAt(p + 2 * sizeof(float));
      if constexpr (kNormal) {
        const uint8_t* n = from + at + normal.offset;
        nx = SkinSplatAt(n);
        ny = SkinSplatAt(n + sizeof(float));
        nz = SkinSplatAt(n + 2 * sizeof(float));
      }
    } else {
      const D3DXVECTOR3 read = ReadVector3(from + at, position);
      px = SkinSplat(read.x);
      py = SkinSplat(read.y);
      pz = SkinSplat(read.z);
      if constexpr (kNormal) {
        const D3DXVECTOR3 readNormal = ReadVector3(from + at, normal);
        nx = SkinSplat(readNormal.x);
        ny = SkinSplat(readNormal.y);
        nz = SkinSplat(readNormal.z);
      }
    }
    SkinLanes positionSum = zero;
    SkinLanes normalSum = zero;
    for (uint32_t t = 0; t < influences; ++t) {
      const SkinLanes weight = SkinSplat(weights[t]);
      SkinLanes moved = SkinTransformRow(px, py, pz, one, matrices[bones[t]]);
      // A bone's matrix is nearly always affine, its w then exactly 1: dividing by 1 gives every
      // lane back to the bit, so the division is left out.
      if (moved[3] != 1.0f) moved = moved / SkinSplat(moved[3]);
      positionSum = positionSum + moved * weight;
      if constexpr (kNormal) {
        const D3DXMATRIX& normalMatrix = normalMatrices ? normalMatrices[bones[t]] : matrices[bones[t]];
        normalSum = normalSum + SkinTransformRow(nx, ny, nz, zero, normalMatrix) * weight;
      }
    }
    if constexpr (kThreeFloats) {
      SkinWriteThree(to + at + position.offset, positionSum);
      if constexpr (kNormal) SkinWriteThree(to + at + normal.offset, normalSum);
    } else {
      WriteVector3(to + at, position, D3DXVECTOR3(positionSum[0], positionSum[1], positionSum[2]));
      if constexpr (kNormal) WriteVector3(to + at, normal, D3DXVECTOR3(normalSum[0], normalSum[1], normalSum[2]));
    }
  }
}

bool SkinThreeFloats(ElementSlot slot) {
  return slot.type == D3DDECLTYPE_FLOAT3 || slot.type == D3DDECLTYPE_FLOAT4;
}

// The buffers and bones of one application of a skin.
struct Application {
  const void* source;
  void* destination;
  const D3DXMATRIX* matrices;
  const D3DXMATRIX* normalMatrices;
};

// The last application of a skin: a figure standing still is skinned frame after frame with the
// same bones, and what it would write is already there. With its palette given again, the
// vertices it read and wrote are kept, and an application that finds the same palette, the
// same influences and layout and both buffers as they were is left out: it would write the
// same bytes.
class LastApplication {
 public:
  bool SamePalette(const Application& now, size_t bones, uint64_t changes) const {
    return taken_ && now.source == source_ && now.destination == destination_ && changes == changes_ &&
           (now.normalMatrices != nullptr) == normalMatrices_ && matrices_.size() == (normalMatrices_ ? 2 : 1) * bones &&
           Same(now.matrices, matrices_.data(), bones) &&
           (!normalMatrices_ || Same(now.normalMatrices, matrices_.data() + bones, bones));
  }
  bool Holds(const uint8_t* from, const uint8_t* to, size_t bytes) const {
    return written_.size() == bytes && read_.size() == bytes && std::memcmp(read_.data(), from, bytes) == 0 &&
           std::memcmp(written_.data(), to, bytes) == 0;
  }
  // `read`: the source's bytes before the application (taken, its room given back in exchange),
  // `written` null when they were not kept.
  void Take(const Application& now, size_t bones, uint64_t changes, std::vector<uint8_t>& read, const uint8_t* written,
            size_t bytes) {
    taken_ = true;
    source_ = now.source;
    destination_ = now.destination;
    changes_ = changes;
    normalMatrices_ = now.normalMatrices != nullptr;
    matrices_.assign(now.matrices, now.matrices + bones);
    if (normalMatrices_) matrices_.insert(matrices_.end(), now.normalMatrices, now.normalMatrices + bones);
    if (written == nullptr) {
      read_.clear();
      written_.clear();
      return;
    }
    read_.swap(read);
    written_.assign(written, written + bytes);
  }

 private:
  static bool Same(const D3DXMATRIX* a, const D3DXMATRIX* b, size_t count) {
    return std::memcmp(a, b, count * sizeof(D3DXMATRIX)) == 0;
  }

  bool taken_ = false;
  const void* source_ = nullptr;
  void* destination_ = nullptr;
  uint64_t changes_ = 0;
  bool normalMatrices_ = false;
  std::vector<D3DXMATRIX> matrices_;
  std::vector<uint8_t> read_;
  std::vector<uint8_t> written_;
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
    std::lock_guard guard(planLock_);
    bones_[bone].vertices.assign(vertices, vertices + count);
    bones_[bone].weights.assign(weights, weights + count);
    planStale_ = true;
    ++changes_;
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
    std::lock_guard guard(planLock_);
    std::copy(declaration, declaration + length + 1, declaration_);
    ++changes_;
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
    const size_t bytes = size_t{vertices_} * stride;
    const Application application{source, destination, boneTransforms, boneInvTransposeTransforms};
    bool samePalette = false;
    uint64_t changes = 0;
    // Reused, so that keeping the bytes allocates nothing once it has room.
    thread_local std::vector<uint8_t> sourceBytes;
    {
      std::lock_guard guard(planLock_);
      changes = changes_;
      samePalette = last_.SamePalette(application, bones_.size(), changes);
      if (samePalette && last_.Holds(from, to, bytes)) return D3D_OK;
      // Only a palette given again is worth the copies that tell the next time it changes nothing.
      if (samePalette) sourceBytes.assign(from, from + bytes);
    }
    // Each vertex is read before it is written: the source may be the destination.
    if (from != to) std::memmove(to, from, bytes);
    const SkinBlendPlan& plan = Plan();
    const bool threeFloats = SkinThreeFloats(position) && (!normal || SkinThreeFloats(normal));
    for (const SkinBlendPlan::Group& group : plan.groups) {
      if (normal && threeFloats)
        BlendSkinGroup<true, true>(plan, group, boneTransforms, boneInvTransposeTransforms, from, to, stride,
                                   position, normal);
      else if (threeFloats)
        BlendSkinGroup<false, true>(plan, group, boneTransforms, nullptr, from, to, stride, position, normal);
      else if (normal)
        BlendSkinGroup<true, false>(plan, group, boneTransforms, boneInvTransposeTransforms, from, to, stride,
                                    position, normal);
      else
        BlendSkinGroup<false, false>(plan, group, boneTransforms, nullptr, from, to, stride, position, normal);
    }
    std::lock_guard guard(planLock_);
    last_.Take(application, bones_.size(), changes, sourceBytes, samePalette ? to : nullptr, bytes);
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

  // The influences vertex by vertex, made again after they change. Skins sharing this skin
  // information may be applied on several threads at once.
  const SkinBlendPlan& Plan() {
    std::lock_guard guard(planLock_);
    if (planStale_) {
      plan_ = MakeSkinBlendPlan(vertices_, bones_);
      planStale_ = false;
    }
    return plan_;
  }

  uint32_t vertices_;
  std::vector<Bone> bones_;
  std::mutex planLock_;
  SkinBlendPlan plan_;
  bool planStale_ = true;
  // Counts the changes of the influences and the layout.
  uint64_t changes_ = 0;
  LastApplication last_;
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
