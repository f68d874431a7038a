// Skin information: software skinning of two bones with weights, the same bits as a plain
// bone-by-bone sum over layouts and influence lists of every shape, an application repeated after
// any change, refused influences, clones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gfx/mesh/d3dx_skin_info.h"

namespace {

struct Vertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
};

ComPtr<ID3DXSkinInfo> TwoBoneSkin() {
  ComPtr<ID3DXSkinInfo> skin;
  EXPECT_EQ(D3DXCreateSkinInfoFVF(3, D3DFVF_XYZ | D3DFVF_NORMAL, 2, skin.put()), D3D_OK);
  // Vertex 0 follows bone 0, vertex 2 bone 1, vertex 1 both halfway.
  const uint32_t first[] = {0, 1};
  const float firstWeights[] = {1.0f, 0.5f};
  const uint32_t second[] = {1, 2};
  const float secondWeights[] = {0.5f, 1.0f};
  EXPECT_EQ(skin->SetBoneInfluence(0, 2, first, firstWeights), D3D_OK);
  EXPECT_EQ(skin->SetBoneInfluence(1, 2, second, secondWeights), D3D_OK);
  EXPECT_EQ(skin->SetBoneName(0, "upper"), D3D_OK);
  EXPECT_EQ(skin->SetBoneName(1, "lower"), D3D_OK);
  return skin;
}

TEST(SkinInfo, SkinsAVertexHalfwayBetweenTwoBones) {
  ComPtr<ID3DXSkinInfo> skin = TwoBoneSkin();
  const Vertex source[3] = {
      {{0, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}, {{0, 2, 0}, {0, 0, -1}}};
  Vertex skinned[3];
  D3DXMATRIX bones[2];
  D3DXMatrixTranslation(&bones[0], 2.0f, 0.0f, 0.0f);
  D3DXMatrixRotationY(&bones[1], D3DX_PI);  // turns x and z around
  ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, source, skinned), D3D_OK);

  EXPECT_EQ(skinned[0].position, D3DXVECTOR3(2, 0, 0));
  EXPECT_EQ(skinned[0].normal, D3DXVECTOR3(0, 0, -1));
  EXPECT_NEAR(skinned[1].position.x, 1.0f, 1e-6f);
  EXPECT_NEAR(skinned[1].position.y, 1.0f, 1e-6f);
  EXPECT_NEAR(skinned[1].position.z, 0.0f, 1e-6f);
  // Half the normal kept, half turned around: they cancel.
  EXPECT_NEAR(skinned[1].normal.z, 0.0f, 1e-6f);
  EXPECT_NEAR(skinned[2].position.y, 2.0f, 1e-6f);
  EXPECT_NEAR(skinned[2].normal.z, 1.0f, 1e-6f);
}

TEST(SkinInfo, AVertexNoBoneMovesKeepsItsPlace) {
  ComPtr<ID3DXSkinInfo> skin;
  ASSERT_EQ(D3DXCreateSkinInfoFVF(2, D3DFVF_XYZ, 1, skin.put()), D3D_OK);
  const uint32_t moved[] = {1};
  const float weight[] = {1.0f};
  ASSERT_EQ(skin->SetBoneInfluence(0, 1, moved, weight), D3D_OK);
  const D3DXVECTOR3 source[2] = {{5, 5, 5}, {1, 0, 0}};
  D3DXVECTOR3 skinned[2];
  D3DXMATRIX bone;
  D3DXMatrixTranslation(&bone, 0, 0, 3);
  ASSERT_EQ(skin->UpdateSkinnedMesh(&bone, nullptr, source, skinned), D3D_OK);
  EXPECT_EQ(skinned[0], D3DXVECTOR3(5, 5, 5));
  EXPECT_EQ(skinned[1], D3DXVECTOR3(1, 0, 3));
}

// The skin written as the plain definition reads: the buffer copied, then bone after bone, each
// bone's listed vertices in list order, the vertex through the bone's matrix (coordinate divided
// by its w), times the weight, added to the vertex's sum; each vertex some bone lists takes its
// sums. Positions and normals are three-float elements here.
std::vector<uint8_t> SkinnedBoneByBone(const std::vector<uint8_t>& source, uint32_t stride, int positionAt,
                                       int normalAt, const std::vector<std::vector<uint32_t>>& lists,
                                       const std::vector<std::vector<float>>& weights,
                                       const std::vector<D3DXMATRIX>& bones, const D3DXMATRIX* normalBones) {
  std::vector<uint8_t> out = source;
  const size_t count = source.size() / stride;
  std::vector<D3DXVECTOR3> positions(count, D3DXVECTOR3(0, 0, 0)), normals(count, D3DXVECTOR3(0, 0, 0));
  std::vector<bool> moved(count, false);
  for (size_t b = 0; b < lists.size(); ++b) {
    for (size_t i = 0; i < lists[b].size(); ++i) {
      const uint32_t v = lists[b][i];
      D3DXVECTOR3 p, n, through;
      std::memcpy(&p, &source[v * stride + positionAt], sizeof p);
      D3DXVec3TransformCoord(&through, &p, &bones[b]);
      positions[v] += through * weights[b][i];
      if (normalAt >= 0) {
        std::memcpy(&n, &source[v * stride + normalAt], sizeof n);
        D3DXVec3TransformNormal(&through, &n, normalBones ? &normalBones[b] : &bones[b]);
        normals[v] += through * weights[b][i];
      }
      moved[v] = true;
    }
  }
  for (size_t v = 0; v < count; ++v) {
    if (!moved[v]) continue;
    std::memcpy(&out[v * stride + positionAt], &positions[v], sizeof(D3DXVECTOR3));
    if (normalAt >= 0) std::memcpy(&out[v * stride + normalAt], &normals[v], sizeof(D3DXVECTOR3));
  }
  return out;
}

// Our own fixed sequence of uneven floats, some of them negative zero.
class UnevenFloats {
 public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    if ((state_ >> 8) % 29 == 0) return -0.0f;
    return static_cast<float>(static_cast<int32_t>(state_ >> 9) % 20011) / 1733.0f;
  }
  uint32_t Below(uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  uint32_t state_ = 12345;
};

struct SkinLayoutCase {
  const char* name;
  uint32_t fvf;
  int normalAt;  // -1: no normal
};

// Vertex 0 on no bone; vertices 1 to 6 on that many bones; the rest on 1 to 4 bones picked
// unevenly; bone 2 lists vertex 7 twice; each list runs from the last vertex to the first and
// holds zero and negative weights. The matrices carry a w column, so coordinates are divided.
TEST(SkinInfo, EachVertexIsTheSameToTheBitAsTheBoneByBoneSumWhateverTheLayout) {
  const SkinLayoutCase cases[] = {
      {"position and normal", D3DFVF_XYZ | D3DFVF_NORMAL, 12},
      {"position alone", D3DFVF_XYZ, -1},
      {"position, normal, colour and texture coordinates", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
       12},
      {"position with w and texture coordinates", D3DFVF_XYZW | D3DFVF_TEX1, -1},
  };
  constexpr uint32_t kVertices = 203;
  constexpr uint32_t kBones = 7;
  UnevenFloats uneven;
  std::vector<std::vector<uint32_t>> lists(kBones);
  std::vector<std::vector<float>> weights(kBones);
  for (uint32_t v = 1; v < kVertices; ++v) {
    const uint32_t count = v <= 6 ? v : 1 + uneven.Below(4);
    uint32_t bone = uneven.Below(kBones);
    for (uint32_t i = 0; i < count; ++i, bone = (bone + 1 + uneven.Below(2)) % kBones) {
      lists[bone].insert(lists[bone].begin(), v);
      weights[bone].insert(weights[bone].begin(), uneven.Below(9) == 0 ? -0.0f : uneven.Next() / 11.0f);
    }
  }
  lists[2].push_back(7);
  weights[2].push_back(0.375f);
  std::vector<D3DXMATRIX> bones(kBones), normalBones(kBones);
  for (uint32_t b = 0; b < kBones; ++b) {
    for (int i = 0; i < 16; ++i) {
      bones[b].m[i / 4][i % 4] = uneven.Next() / 7.0f;
      normalBones[b].m[i / 4][i % 4] = uneven.Next() / 5.0f;
    }
    // w stays well away from zero.
    for (int row = 0; row < 3; ++row) bones[b].m[row][3] /= 8.0f;
    bones[b]._44 += 9.0f;
  }

  for (const SkinLayoutCase& layout : cases) {
    SCOPED_TRACE(layout.name);
    ComPtr<ID3DXSkinInfo> skin;
    ASSERT_EQ(D3DXCreateSkinInfoFVF(kVertices, layout.fvf, kBones, skin.put()), D3D_OK);
    for (uint32_t b = 0; b < kBones; ++b)
      ASSERT_EQ(skin->SetBoneInfluence(b, static_cast<uint32_t>(lists[b].size()), lists[b].data(), weights[b].data()),
                D3D_OK);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(skin->GetDeclaration(declaration), D3D_OK);
    const uint32_t stride = D3DXGetDeclVertexSize(declaration, 0);
    std::vector<uint8_t> source(size_t{kVertices} * stride);
    for (size_t i = 0; i + 4 <= source.size(); i += 4) {
      const float value = uneven.Next();
      std::memcpy(&source[i], &value, 4);
    }
    for (const D3DXMATRIX* inverseTransposes : {static_cast<const D3DXMATRIX*>(nullptr), static_cast<const D3DXMATRIX*>(normalBones.data())}) {
      SCOPED_TRACE(inverseTransposes ? "inverse transposes given" : "no inverse transposes");
      const std::vector<uint8_t> expected =
          SkinnedBoneByBone(source, stride, 0, layout.normalAt, lists, weights, bones, inverseTransposes);
      std::vector<uint8_t> skinned(source.size(), 0xCD);
      ASSERT_EQ(skin->UpdateSkinnedMesh(bones.data(), inverseTransposes, source.data(), skinned.data()), D3D_OK);
      EXPECT_EQ(skinned, expected);
      std::vector<uint8_t> inPlace = source;
      ASSERT_EQ(skin->UpdateSkinnedMesh(bones.data(), inverseTransposes, inPlace.data(), inPlace.data()), D3D_OK);
      EXPECT_EQ(inPlace, expected);
    }
  }
}

// A position of two floats and a normal of four: the missing third component reads as zero and
// only the element's own components are written.
TEST(SkinInfo, APositionOfTwoFloatsIsSkinnedAsOneWithZeroDepthAndKeepsItsWidth) {
  const D3DVERTEXELEMENT9 declaration[] = {
      {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 8, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  ComPtr<ID3DXSkinInfo> skin;
  ASSERT_EQ(D3DXCreateSkinInfo(2, declaration, 1, skin.put()), D3D_OK);
  const uint32_t moved[] = {1};
  const float weight[] = {0.5f};
  ASSERT_EQ(skin->SetBoneInfluence(0, 1, moved, weight), D3D_OK);
  const float source[2][7] = {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 0, 1, 0, 9, 8}};
  float skinned[2][7];
  D3DXMATRIX bone;
  D3DXMatrixTranslation(&bone, 2, 4, 6);
  ASSERT_EQ(skin->UpdateSkinnedMesh(&bone, nullptr, source, skinned), D3D_OK);
  const float expected[2][7] = {{1, 2, 3, 4, 5, 6, 7}, {1.5f, 3, 0, 0.5f, 0, 9, 8}};
  for (int v = 0; v < 2; ++v)
    for (int i = 0; i < 7; ++i) EXPECT_EQ(skinned[v][i], expected[v][i]) << v << " " << i;
}

// New influences after a skin was applied: the next skin follows them.
TEST(SkinInfo, InfluencesChangedAfterASkinMoveTheNextOne) {
  ComPtr<ID3DXSkinInfo> skin = TwoBoneSkin();
  const Vertex source[3] = {{{0, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}, {{0, 2, 0}, {0, 0, -1}}};
  Vertex skinned[3];
  D3DXMATRIX bones[2];
  D3DXMatrixTranslation(&bones[0], 2.0f, 0.0f, 0.0f);
  D3DXMatrixTranslation(&bones[1], 0.0f, 0.0f, 4.0f);
  ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, source, skinned), D3D_OK);
  EXPECT_EQ(skinned[2].position, D3DXVECTOR3(0, 2, 4));
  const uint32_t all[] = {0, 1, 2};
  const float full[] = {1.0f, 1.0f, 1.0f};
  ASSERT_EQ(skin->SetBoneInfluence(0, 3, all, full), D3D_OK);
  ASSERT_EQ(skin->SetBoneInfluence(1, 0, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, source, skinned), D3D_OK);
  EXPECT_EQ(skinned[0].position, D3DXVECTOR3(2, 0, 0));
  EXPECT_EQ(skinned[1].position, D3DXVECTOR3(2, 1, 0));
  EXPECT_EQ(skinned[2].position, D3DXVECTOR3(2, 2, 0));
}

// A skin applied again with the palette it was last given, to vertices as it left them, may
// leave them as they are; whatever changed since must show in what the next application
// writes. Each case applies one palette twice, changes one thing and applies again, and the
// vertices must be what a skin that never saw the earlier applications writes.
TEST(SkinInfo, ASkinAppliedAgainWritesWhatAFreshSkinWouldWhateverChangedSince) {
  struct Skinning {
    std::vector<Vertex> source{{{0, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}, {{0, 2, 0}, {0, 0, -1}}};
    std::vector<Vertex> skinned = std::vector<Vertex>(3);
    D3DXMATRIX bones[2];
    D3DXMATRIX normals[2];
    bool normalsGiven = false;
    bool newInfluences = false;
  };
  const auto bytes = [](const std::vector<Vertex>& vertices) {
    std::vector<uint8_t> out(vertices.size() * sizeof(Vertex));
    std::memcpy(out.data(), vertices.data(), out.size());
    return out;
  };
  const auto moveInfluences = [](ID3DXSkinInfo* skin) {
    const uint32_t both[] = {1, 2};
    const float weights[] = {0.25f, 0.75f};
    ASSERT_EQ(skin->SetBoneInfluence(1, 2, both, weights), D3D_OK);
  };
  const struct {
    const char* name;
    std::function<void(Skinning&)> change;
  } cases[] = {
      {"nothing", [](Skinning&) {}},
      {"a bone moved", [](Skinning& s) { s.bones[1]._42 += 0.5f; }},
      {"a bone moved by the least step", [](Skinning& s) { s.bones[0]._41 = std::nextafter(s.bones[0]._41, 9.0f); }},
      {"normal matrices given", [](Skinning& s) { s.normalsGiven = true; }},
      {"a written position overwritten", [](Skinning& s) { s.skinned[1].position.x = 99.0f; }},
      {"a written normal overwritten", [](Skinning& s) { s.skinned[2].normal.z = 7.0f; }},
      {"a source position moved", [](Skinning& s) { s.source[0].position.y = -3.0f; }},
      {"a source normal turned", [](Skinning& s) { s.source[1].normal = D3DXVECTOR3(1, 0, 0); }},
      {"the influences changed", [](Skinning& s) { s.newInfluences = true; }},
      {"another destination", [](Skinning& s) { s.skinned = std::vector<Vertex>(3, Vertex{{5, 5, 5}, {5, 5, 5}}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ID3DXSkinInfo> skin = TwoBoneSkin();
    Skinning s;
    D3DXMatrixTranslation(&s.bones[0], 2.0f, 0.0f, 0.0f);
    D3DXMatrixRotationY(&s.bones[1], 0.5f);
    D3DXMatrixScaling(&s.normals[0], 2.0f, 1.0f, 1.0f);
    D3DXMatrixRotationX(&s.normals[1], 0.25f);
    const auto apply = [&s](ID3DXSkinInfo* applied, void* destination) {
      return applied->UpdateSkinnedMesh(s.bones, s.normalsGiven ? s.normals : nullptr, s.source.data(), destination);
    };
    for (int i = 0; i < 2; ++i) ASSERT_EQ(apply(skin.get(), s.skinned.data()), D3D_OK);
    c.change(s);
    if (s.newInfluences) moveInfluences(skin.get());
    ASSERT_EQ(apply(skin.get(), s.skinned.data()), D3D_OK);
    ComPtr<ID3DXSkinInfo> fresh = TwoBoneSkin();
    if (s.newInfluences) moveInfluences(fresh.get());
    std::vector<Vertex> expected(3);
    ASSERT_EQ(apply(fresh.get(), expected.data()), D3D_OK);
    EXPECT_EQ(bytes(s.skinned), bytes(expected));
    // And once more with nothing changed.
    ASSERT_EQ(apply(skin.get(), s.skinned.data()), D3D_OK);
    EXPECT_EQ(bytes(s.skinned), bytes(expected));
  }
}

// Applied in place, a skin moves the vertices it moved already: each application is written.
TEST(SkinInfo, ASkinAppliedInPlaceAgainMovesTheVerticesAgain) {
  ComPtr<ID3DXSkinInfo> skin = TwoBoneSkin();
  std::vector<Vertex> vertices{{{0, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}, {{0, 2, 0}, {0, 0, -1}}};
  D3DXMATRIX bones[2];
  D3DXMatrixTranslation(&bones[0], 2.0f, 0.0f, 0.0f);
  D3DXMatrixTranslation(&bones[1], 0.0f, 0.0f, 4.0f);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, vertices.data(), vertices.data()), D3D_OK);
    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(2.0f * static_cast<float>(i), 0, 0)) << i;
    EXPECT_EQ(vertices[2].position, D3DXVECTOR3(0, 2, 4.0f * static_cast<float>(i))) << i;
  }
}

TEST(SkinInfo, InfluencesOnVerticesItDoesNotHaveAreRefused) {
  ComPtr<ID3DXSkinInfo> skin = TwoBoneSkin();
  const uint32_t past[] = {0, 3};
  const float weights[] = {1.0f, 1.0f};
  EXPECT_EQ(skin->SetBoneInfluence(0, 2, past, weights), D3DERR_INVALIDCALL);
  EXPECT_EQ(skin->GetNumBoneInfluences(0), 2u);
  std::vector<uint32_t> kept(2);
  std::vector<float> keptWeights(2);
  ASSERT_EQ(skin->GetBoneInfluence(0, kept.data(), keptWeights.data()), D3D_OK);
  EXPECT_EQ(kept, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(keptWeights, (std::vector<float>{1.0f, 0.5f}));
  EXPECT_EQ(skin->SetBoneInfluence(2, 1, past, weights), D3DERR_INVALIDCALL);
  EXPECT_EQ(skin->GetBoneOffsetMatrix(2), nullptr);
  EXPECT_EQ(skin->GetBoneName(5), nullptr);
  ComPtr<ID3DXSkinInfo> huge;
  EXPECT_EQ(D3DXCreateSkinInfoFVF(3, D3DFVF_XYZ, kMaxSkinBones + 1, huge.put()), E_OUTOFMEMORY);
}

TEST(SkinInfo, ACloneHasItsOwnBonesAndLayout) {
  ComPtr<ID3DXSkinInfo> skin = TwoBoneSkin();
  D3DXMATRIX offset;
  D3DXMatrixTranslation(&offset, 0, -1, 0);
  ASSERT_EQ(skin->SetBoneOffsetMatrix(1, &offset), D3D_OK);
  ComPtr<ID3DXSkinInfo> clone;
  ASSERT_EQ(skin->Clone(clone.put()), D3D_OK);
  EXPECT_STREQ(clone->GetBoneName(1), "lower");
  EXPECT_EQ(*clone->GetBoneOffsetMatrix(1), offset);
  EXPECT_EQ(clone->GetFVF(), uint32_t(D3DFVF_XYZ | D3DFVF_NORMAL));

  ASSERT_EQ(clone->SetBoneName(1, "shin"), D3D_OK);
  ASSERT_EQ(clone->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), D3D_OK);
  EXPECT_STREQ(skin->GetBoneName(1), "lower");
  EXPECT_EQ(skin->GetFVF(), uint32_t(D3DFVF_XYZ | D3DFVF_NORMAL));
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(clone->GetDeclaration(declaration), D3D_OK);
  EXPECT_EQ(D3DXGetDeclVertexSize(declaration, 0), 32u);
  EXPECT_EQ(clone->SetFVF(D3DFVF_NORMAL), D3DERR_INVALIDCALL);
}

}  // namespace
