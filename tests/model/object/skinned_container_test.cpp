// Skinned containers: the bind-pose mesh stays as loaded, the working copy is written from it
// through the bone slots, which point at the combined matrices of the frames the skin names.
#include <gtest/gtest.h>

#include <cstring>

#include "model/object/skinning.h"
#include "tests/model/object/model_object_fixture.h"

namespace {

using model_test::NewFrame;
using model_test::NewObject;

// Copies the vertex position out before unlocking, so the result doesn't depend on the lock. The
// position must be the first element of the vertex, and the index isn't checked against the vertex
// count.
D3DXVECTOR3 PositionOf(ID3DXMesh* mesh, uint32_t vertex) {
  void* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  D3DXVECTOR3 position;
  std::memcpy(&position, static_cast<uint8_t*>(data) + vertex * mesh->GetNumBytesPerVertex(), sizeof position);
  mesh->UnlockVertexBuffer();
  return position;
}

// root -> child "bone"; the root holds a cube skinned wholly to the bone named `boneName`.
struct SkinnedCube {
  model_test::ObjectPtr object = NewObject();
  D3DMesh* mesh = nullptr;

  // The child frame is called "bone" whatever the argument, so any other name gives a skin whose
  // bone has no frame in the tree.
  explicit SkinnedCube(const char* boneName) {
    object->rootFrame = NewFrame("root");
    object->rootFrame->pFrameFirstChild = NewFrame("bone");
    AllocateHierarchy hooks(object.get());
    mesh = model_test::AddSkinnedCube(hooks, object->rootFrame, boneName);
  }
};

TEST(SkinnedContainer, TheWorkingCopyFollowsTheBoneWhileTheBindPoseStays) {
  SkinnedCube cube("bone");
  ASSERT_NE(cube.mesh->bindPoseMesh, nullptr);
  ASSERT_NE(cube.mesh->bindPoseMesh, cube.mesh->MeshData.pMesh);
  EXPECT_EQ(cube.mesh->attributeTable.size(), 2u);
  ASSERT_EQ(cube.object->LinkBones(), S_OK);
  ASSERT_EQ(cube.mesh->boneSlots.size(), 1u);
  auto* bone = static_cast<D3DFrame*>(cube.object->rootFrame->pFrameFirstChild);
  // The slot holds the address of the frame's matrix, not a copy, so later changes to that matrix
  // reach the skinning without another link.
  EXPECT_EQ(cube.mesh->boneSlots[0], &bone->combined);
  D3DXMatrixTranslation(&bone->TransformationMatrix, 5, 0, 0);
  // The translation above changes only the frame's own matrix. Update has to carry it into the
  // combined matrix before the mesh is skinned, or the slot would still show the old pose.
  cube.object->Update(0.0);
  EXPECT_EQ(SkinMeshContainerNow(cube.mesh), S_OK);
  const D3DXVECTOR3 bound = PositionOf(cube.mesh->bindPoseMesh, 0);
  const D3DXVECTOR3 moved = PositionOf(cube.mesh->MeshData.pMesh, 0);
  EXPECT_EQ(moved, D3DXVECTOR3(bound.x + 5, bound.y, bound.z));
}

TEST(SkinnedContainer, ABoneWithoutItsFrameFailsTheLink) {
  SkinnedCube cube("shoulder");
  // No frame is called "shoulder", so the slot has nothing to point at and the whole link reports
  // failure.
  EXPECT_EQ(cube.object->LinkBones(), E_FAIL);
}

TEST(SkinnedContainer, ADuplicatesBonesFollowItsOwnFrames) {
  SkinnedCube cube("bone");
  ASSERT_EQ(cube.object->LinkBones(), S_OK);
  model_test::ObjectPtr copy(cube.object->Duplicate());
  ASSERT_TRUE(copy);
  auto* copyMesh = static_cast<D3DMesh*>(copy->rootFrame->pMeshContainer);
  ASSERT_NE(copyMesh, cube.mesh);
  auto* copyBone = static_cast<D3DFrame*>(copy->rootFrame->pFrameFirstChild);
  ASSERT_EQ(copyMesh->boneSlots.size(), 1u);
  // A slot still aimed at the original's bone would leave this mesh unmoved when only the copy's
  // bone is translated below.
  EXPECT_EQ(copyMesh->boneSlots[0], &copyBone->combined);
  EXPECT_EQ(copyMesh->attributeTable.size(), 2u);
  D3DXMatrixTranslation(&copyBone->TransformationMatrix, 0, 3, 0);
  copy->Update(0.0);
  EXPECT_EQ(SkinMeshContainerNow(copyMesh), S_OK);
  EXPECT_EQ(PositionOf(copyMesh->MeshData.pMesh, 0).y, PositionOf(copyMesh->bindPoseMesh, 0).y + 3);
}

TEST(SkinnedContainer, AlphaOnASkinnedContainerColoursTheBindPoseAndKeepsSkinning) {
  SkinnedCube cube("bone");
  ASSERT_EQ(cube.object->LinkBones(), S_OK);
  ASSERT_EQ(cube.object->SetAlpha(cube.mesh, 128), S_OK);
  EXPECT_EQ(cube.mesh->alpha, 128u);
  EXPECT_NE(cube.mesh->bindPoseMesh->GetFVF() & D3DFVF_DIFFUSE, 0u);
  // Skinning writes from the bind pose into the working copy, so the colour added to one must
  // widen the vertices of both.
  EXPECT_EQ(cube.mesh->MeshData.pMesh->GetNumBytesPerVertex(), cube.mesh->bindPoseMesh->GetNumBytesPerVertex());
  auto* bone = static_cast<D3DFrame*>(cube.object->rootFrame->pFrameFirstChild);
  D3DXMatrixTranslation(&bone->TransformationMatrix, 0, 0, 2);
  cube.object->Update(0.0);
  EXPECT_EQ(SkinMeshContainerNow(cube.mesh), S_OK);
  // Vertex 0 sits at offset 0 whatever the stride, while vertex 7 lies seven strides in and is
  // found only when the stride is right.
  EXPECT_EQ(PositionOf(cube.mesh->MeshData.pMesh, 7).z, PositionOf(cube.mesh->bindPoseMesh, 7).z + 2);
}

}  // namespace
