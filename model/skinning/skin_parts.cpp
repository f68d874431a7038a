/*
 * Splits a skin's vertices into consecutive ranges with a D3DX skin each, and applies one range at
 * a time to whole buffers. The ranges do not overlap, so different parts can be written
 * concurrently into one destination. Cut yields either the full set of parts or none, and Fits
 * tells whether a set still matches a skin before it is reused.
 */
#include "model/skinning/skin_parts.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameDeclaration(const D3DVERTEXELEMENT9* a, const D3DVERTEXELEMENT9* b) {
  const uint32_t length = D3DXGetDeclLength(a);
  // The length leaves out the end marker, so one more element is compared; unequal lengths stop
  // before the memory is read.
  return length == D3DXGetDeclLength(b) && std::memcmp(a, b, sizeof(D3DVERTEXELEMENT9) * (length + 1)) == 0;
}

}  // namespace

SkinParts SkinParts::Cut(ID3DXSkinInfo* skin) {
  SkinParts cut;
  if (!skin) return cut;
  const uint32_t vertices = skin->GetNumVertices();
  // Rounds down: 4095 vertices give 1 and stay whole, 5000 give 2.
  const uint32_t count = vertices / kVerticesPerPart;
  if (count < 2 || FAILED(skin->GetDeclaration(cut.declaration_))) return cut;
  const uint32_t stride = D3DXGetDeclVertexSize(cut.declaration_, 0);
  if (stride == 0) return cut;
  const uint32_t bones = skin->GetNumBones();
  std::vector<std::vector<uint32_t>> boneVertices(bones);
  std::vector<std::vector<float>> boneWeights(bones);
  cut.influences_.resize(bones);
  for (uint32_t bone = 0; bone < bones; ++bone) {
    const uint32_t influences = skin->GetNumBoneInfluences(bone);
    cut.influences_[bone] = influences;
    boneVertices[bone].resize(influences);
    boneWeights[bone].resize(influences);
    // A bone without influences has nothing to fetch and keeps its empty lists. A failure returns
    // a fresh object, dropping what was gathered.
    if (influences && FAILED(skin->GetBoneInfluence(bone, boneVertices[bone].data(), boneWeights[bone].data())))
      return {};
  }
  std::vector<uint32_t> partVertices;
  std::vector<float> partWeights;
  // Rounds up so that the runs reach the last vertex: 6145 vertices in 3 parts make runs of 2049,
  // 2049 and 2047.
  const uint32_t length = (vertices + count - 1) / count;
  for (uint32_t first = 0; first < vertices; first += length) {
    const uint32_t last = std::min(vertices, first + length);
    Part part{first, nullptr};
    // Each part keeps the full set of bones, even those that move none of its vertices, so one
    // palette serves all parts with unchanged indices.
    if (FAILED(D3DXCreateSkinInfo(last - first, cut.declaration_, bones, part.skin.put()))) return {};
    for (uint32_t bone = 0; bone < bones; ++bone) {
      partVertices.clear();
      partWeights.clear();
      for (size_t i = 0; i < boneVertices[bone].size(); ++i) {
        const uint32_t vertex = boneVertices[bone][i];
        if (vertex < first || vertex >= last) continue;
        // Parts number their vertices from zero: vertex 2600 in a run starting at 2500 becomes
        // 100. The order of the influences is kept.
        partVertices.push_back(vertex - first);
        partWeights.push_back(boneWeights[bone][i]);
      }
      if (FAILED(part.skin->SetBoneInfluence(bone, static_cast<uint32_t>(partVertices.size()), partVertices.data(),
                                             partWeights.data())))
        return {};
    }
    cut.parts_.push_back(std::move(part));
  }
  cut.vertices_ = vertices;
  cut.stride_ = stride;
  return cut;
}

bool SkinParts::Fits(ID3DXSkinInfo* skin) const {
  // An empty set fits nothing, so a skin that was not cut always answers false here.
  if (!skin || parts_.empty() || skin->GetNumVertices() != vertices_ || skin->GetNumBones() != influences_.size())
    return false;
  for (uint32_t bone = 0; bone < influences_.size(); ++bone)
    if (skin->GetNumBoneInfluences(bone) != influences_[bone]) return false;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  return SUCCEEDED(skin->GetDeclaration(declaration)) && SameDeclaration(declaration, declaration_);
}

HRESULT SkinParts::Apply(uint32_t part, const D3DXMATRIX* palette, const void* source, void* destination) const {
  if (part >= parts_.size() || !source || !destination) return D3DERR_INVALIDCALL;
  // Source and destination share one layout, so one byte offset serves both: a first vertex of
  // 2500 at stride 32 starts at byte 80000. Both pointers must be the starts of the whole buffers,
  // and the palette needs a matrix for each bone of the skin.
  const size_t offset = size_t{parts_[part].first} * stride_;
  return parts_[part].skin->UpdateSkinnedMesh(palette, nullptr, static_cast<const uint8_t*>(source) + offset,
                                              static_cast<uint8_t*>(destination) + offset);
}
