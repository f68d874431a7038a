// Skin information: software skinning of two bones with weights, refused influences, clones.
#include <gtest/gtest.h>

#include <cstring>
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
