// Walking a model's containers and frames: the one order (frame, siblings, children), the
// visitors' stop rules, suffix lookup of frames and vertex-colour alpha.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/object/mesh_container_walk.h"
#include "model/object/vertex_declaration_elements.h"
#include "tests/model/object/model_object_fixture.h"

namespace {

using model_test::AddContainer;
using model_test::MakeCubeMesh;
using model_test::Material;
using model_test::NewFrame;
using model_test::NewObject;

// root -> (sibling "R_hand" of the root's first child "hand_R"), each with one container.
struct SmallTree {
  model_test::ObjectPtr object = NewObject();
  // Declared after `object` because members initialise in this order and the hooks take its
  // pointer.
  AllocateHierarchy hooks{object.get()};
  D3DFrame* root = nullptr;
  D3DFrame* handR = nullptr;
  D3DFrame* rHand = nullptr;

  SmallTree() {
    root = NewFrame("root");
    handR = NewFrame("hand_R");
    rHand = NewFrame("R_hand");
    root->pFrameFirstChild = handR;
    handR->pFrameSibling = rHand;
    object->rootFrame = root;
    for (D3DFrame* frame : {root, handR, rHand}) {
      // The cubes start without vertex colours, which the alpha tests need in order to see them
      // added. The two materials match the cube's attributes 0 and 1, and their count is the index
      // limit in the texture visitor tests.
      const ComPtr<ID3DXMesh> mesh = MakeCubeMesh(nullptr, D3DFVF_XYZ | D3DFVF_NORMAL);
      AddContainer(hooks, frame, frame->Name, mesh.get(), {Material(0xFFFF0000), Material(0xFF00FF00)});
    }
  }
};

// `context` must be the string vector given to the walk. Returning 1 lets the walk go on, so a
// walk that reaches the end gives 1 as well.
int RecordName(void* context, D3DXFRAME*, D3DMesh* mesh, void*) {
  static_cast<std::vector<std::string>*>(context)->push_back(mesh->Name);
  return 1;
}

TEST(MeshContainerWalk, VisitsFrameThenSiblingsThenChildren) {
  SmallTree tree;
  // A sibling of the root, to see siblings come before children.
  D3DFrame* other = NewFrame("other");
  // A walk that went into children first would give root, hand_R, R_hand, other; the order
  // expected below has "other" straight after the root.
  tree.root->pFrameSibling = other;
  const ComPtr<ID3DXMesh> mesh = MakeCubeMesh(nullptr, D3DFVF_XYZ);
  AddContainer(tree.hooks, other, "other", mesh.get(), {Material(0xFFFFFFFF)});
  std::vector<std::string> order;
  EXPECT_EQ(ForEachMeshContainer(&order, tree.root, RecordName, nullptr), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"root", "other", "hand_R", "R_hand"}));
}

TEST(MeshContainerWalk, ALongSiblingChainIsWalkedFoundAndCopiedWithoutDeepening) {
  // As many frames side by side as a damaged file may hold; only nesting may use the stack.
  constexpr int kFrames = 200000;
  auto object = NewObject();
  object->rootFrame = NewFrame("first");
  D3DXFRAME* last = object->rootFrame;
  // Starts at 1 because "first" is already in the chain. The frame made at i = 199999 is the
  // 200000th and alone gets the name ending in "hand".
  for (int i = 1; i < kFrames; ++i) {
    last->pFrameSibling = NewFrame(i + 1 == kFrames ? "last_hand" : "frame");
    last = last->pFrameSibling;
  }
  AllocateHierarchy hooks(object.get());
  const ComPtr<ID3DXMesh> mesh = MakeCubeMesh(nullptr, D3DFVF_XYZ);
  // Only the last frame holds a container, so its single name in `order` shows that the walk came
  // through the whole chain.
  AddContainer(hooks, last, "last", mesh.get(), {Material(0xFFFFFFFF)});
  std::vector<std::string> order;
  EXPECT_EQ(ForEachMeshContainer(&order, object->rootFrame, RecordName, nullptr), 1);
  EXPECT_EQ(order, std::vector<std::string>{"last"});
  // No earlier name ends in "hand", so the search has to pass 199999 siblings; one stack frame for
  // each of them would risk overflowing the stack. The same holds for the copy below.
  EXPECT_EQ(D3DObject::FindFrame(object->rootFrame, "hand"), last);
  model_test::ObjectPtr copy(object->Duplicate());
  ASSERT_TRUE(copy);
  EXPECT_STREQ(D3DObject::FindFrame(copy->rootFrame, "hand")->Name, "last_hand");
}

TEST(MeshContainerWalk, FindFrameMatchesTheEndOfTheNameIgnoringCase) {
  SmallTree tree;
  // "hand_R" comes first in the walk and contains "hand" but does not end in it, so a plain
  // substring search would give the wrong frame here.
  EXPECT_EQ(D3DObject::FindFrame(tree.root, "hand"), tree.rHand);
  EXPECT_EQ(D3DObject::FindFrame(tree.root, "HAND_r"), tree.handR);
  EXPECT_EQ(D3DObject::FindFrame(tree.root, "foot"), nullptr);
  EXPECT_EQ(D3DObject::FindFrame(tree.root, ""), tree.root);
}

TEST(MeshContainerWalk, SetTextureVisitorStopsAtTheMaterialCount) {
  SmallTree tree;
  // With two materials in each container, index 2 is the first out of range: the visitor's 0 ends
  // the walk and becomes its result. Index 1 is in range in all three containers, so that walk
  // finishes with 1.
  SetTextureParameter beyond{2, nullptr};
  EXPECT_EQ(ForEachMeshContainer(nullptr, tree.root, SetTextureVisitor, &beyond), 0);
  SetTextureParameter last{1, nullptr};
  EXPECT_EQ(ForEachMeshContainer(nullptr, tree.root, SetTextureVisitor, &last), 1);
}

TEST(MeshContainerWalk, FindMaterialVisitorCollectsContainersHoldingTheName) {
  SmallTree tree;
  auto* rootMesh = static_cast<D3DMesh*>(tree.root->pMeshContainer);
  auto* handMesh = static_cast<D3DMesh*>(tree.rHand->pMeshContainer);
  // The name sits in slot 1 of the root and slot 0 of R_hand, in different case, while hand_R
  // between them has no match. The walk must therefore go on both after a hit and after a miss,
  // and `index` is overwritten from 1 to 0.
  rootMesh->materialNames[1] = "Skin";
  handMesh->materialNames[0] = "skin";
  std::vector<D3DMesh*> found;
  int32_t index = 99;
  FindMaterialParameter find{&index, &found, "SKIN"};
  EXPECT_EQ(ForEachMeshContainer(nullptr, tree.root, FindMaterialVisitor, &find), 1);
  EXPECT_EQ(found, (std::vector<D3DMesh*>{rootMesh, handMesh}));
  EXPECT_EQ(index, 0);  // the last container visited has it at 0
}

TEST(MeshContainerWalk, GetTextureVisitorStopsOnceTheSlotIsFilledOrTheIndexIsOut) {
  SmallTree tree;
  D3DTexture* texture = nullptr;
  // Index 5 is beyond the two materials, so the walk ends with 0. Index 0 below is in range, but
  // the materials name no texture file: the slot stays null and the walk runs to its end with 1.
  GetTextureParameter out{5, &texture};
  EXPECT_EQ(ForEachMeshContainer(nullptr, tree.root, GetTextureVisitor, &out), 0);
  GetTextureParameter none{0, &texture};
  EXPECT_EQ(ForEachMeshContainer(nullptr, tree.root, GetTextureVisitor, &none), 1);
  EXPECT_EQ(texture, nullptr);
}

// Reads a vertex's colour at vertex * stride + the offset found in the declaration: with a stride
// of 28 and an offset of 24, vertex 5 is read at byte 164. The mesh must already have a colour
// element, and `vertex` must be below its vertex count. The bytes are copied out before the
// unlock, after which the pointer may no longer be used.
uint32_t ColourOfVertex(ID3DXMesh* mesh, uint32_t vertex) {
  const int32_t offset = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
  EXPECT_GE(offset, 0);
  void* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  uint32_t colour = 0;
  std::memcpy(&colour, static_cast<uint8_t*>(data) + vertex * mesh->GetNumBytesPerVertex() + offset, 4);
  mesh->UnlockVertexBuffer();
  return colour;
}

TEST(VertexAlpha, ColoursAreAddedWhiteAndAlphaIsClampedAndNeverAccumulates) {
  SmallTree tree;
  auto* mesh = static_cast<D3DMesh*>(tree.root->pMeshContainer);
  // A negative offset means the element is absent, so the colours read later can only have been
  // added by SetAlpha.
  ASSERT_LT(FindDeclElement(mesh->MeshData.pMesh, D3DDECLUSAGE_COLOR, 0), 0);
  EXPECT_EQ(tree.object->SetAlpha(mesh, 300), S_OK);
  EXPECT_EQ(mesh->alpha, 255u);
  EXPECT_EQ(ColourOfVertex(mesh->MeshData.pMesh, 0), 0xFFFFFFFFu);
  EXPECT_EQ(tree.object->SetAlpha(mesh, 255), S_OK);
  EXPECT_EQ(ColourOfVertex(mesh->MeshData.pMesh, 23), 0xFFFFFFFFu);
  EXPECT_EQ(tree.object->SetAlpha(mesh, 128), S_OK);
  EXPECT_EQ(ColourOfVertex(mesh->MeshData.pMesh, 5), 0x80FFFFFFu);
  // White at alpha 64 is 0x40. Scaling the 0x80 left by the previous call would give about 128 *
  // 64 / 255 = 32, or 0x20.
  EXPECT_EQ(tree.object->SetAlpha(mesh, 64), S_OK);
  EXPECT_EQ(ColourOfVertex(mesh->MeshData.pMesh, 5), 0x40FFFFFFu);  // from the saved colour, not 0x80
  EXPECT_EQ(mesh->savedColors.size(), 24u);
}

TEST(VertexAlpha, SetAlphaVisitorReachesEveryContainer) {
  SmallTree tree;
  uint32_t alpha = 51;
  // This visitor needs the object as its context and a pointer to the alpha as its parameter. 51
  // is 0x33, the top byte expected in each mesh below.
  EXPECT_EQ(ForEachMeshContainer(tree.object.get(), tree.root, SetAlphaVisitor, &alpha), 1);
  for (D3DFrame* frame : {tree.root, tree.handR, tree.rHand}) {
    auto* mesh = static_cast<D3DMesh*>(frame->pMeshContainer);
    EXPECT_EQ(mesh->alpha, 51u);
    EXPECT_EQ(ColourOfVertex(mesh->MeshData.pMesh, 0), 0x33FFFFFFu);
  }
}

TEST(VertexDeclaration, AddDeclElementAppendsAtTheVertexSizeOnce) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_NORMAL, declaration), D3D_OK);
  // The offset of 0 is a placeholder: position and normal take 12 bytes each, so the appended
  // colour must land at 24.
  const D3DVERTEXELEMENT9 colour{0, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0};
  AddDeclElement(declaration, colour);
  // The same usage and index are already present, so this call must change nothing. The length of
  // 3 leaves out the end marker, whose stream is 0xFF and which has moved from slot 2 to slot 3.
  AddDeclElement(declaration, colour);
  EXPECT_EQ(D3DXGetDeclLength(declaration), 3u);
  EXPECT_EQ(declaration[2].Offset, 24);
  EXPECT_EQ(declaration[2].Usage, D3DDECLUSAGE_COLOR);
  EXPECT_EQ(declaration[3].Stream, 0xFF);
}

}  // namespace
