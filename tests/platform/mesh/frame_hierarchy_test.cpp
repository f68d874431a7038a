// Frame hierarchies: finding frames by name, destroying a tree through the allocator, and the
// frames' matrices driven by an animation controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

// Frames and containers from plain heap blocks, with a log of what was destroyed.
class RecordingAllocator final : public ID3DXAllocateHierarchy {
 public:
  // The name is copied, so DestroyFrame can free it whatever becomes of the caller's string; a
  // null name stays null. make_unique value-initialises the frame, and Tree relies on that for the
  // links it does not set. The caller owns the result and gives it back through DestroyFrame.
  HRESULT CreateFrame(const char* name, D3DXFRAME** frame) override {
    auto made = std::make_unique<D3DXFRAME>();
    made->Name = name ? strdup(name) : nullptr;
    D3DXMatrixIdentity(&made->TransformationMatrix);
    *frame = made.release();
    return S_OK;
  }
  // Uses the name alone, which must not be null as strdup reads it. The other arguments are
  // ignored, so Tree can pass null for them.
  HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA*, const D3DXMATERIAL*,
                              const D3DXEFFECTINSTANCE*, uint32_t, const uint32_t*, ID3DXSkinInfo*,
                              D3DXMESHCONTAINER** container) override {
    auto made = std::make_unique<D3DXMESHCONTAINER>();
    made->Name = strdup(name);
    *container = made.release();
    return S_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    // Logged before the name is freed. Children, siblings and containers are left alone here;
    // walking the tree is the work of D3DXFrameDestroy.
    destroyed.push_back(frame->Name ? frame->Name : "(unnamed)");
    free(frame->Name);
    delete frame;
    return S_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) override {
    // The prefix tells containers from frames in the shared log. The next container in the chain
    // is not followed.
    destroyed.push_back(std::string("mesh ") + container->Name);
    free(container->Name);
    delete container;
    return S_OK;
  }
  std::vector<std::string> destroyed;
};

// body { hand_R, arm { R_hand { (mesh a, mesh b) } } }, then a sibling of body: hand.
struct Tree {
  RecordingAllocator allocator;
  D3DXFRAME* root = nullptr;
  D3DXFRAME* Frame(const char* name) {
    D3DXFRAME* frame = nullptr;
    EXPECT_EQ(allocator.CreateFrame(name, &frame), S_OK);
    return frame;
  }
  // Since hand is a sibling of the root, a walk that starts at body must follow siblings on the
  // top level too.
  Tree() {
    root = Frame("body");
    D3DXFRAME* handR = Frame("hand_R");
    D3DXFRAME* arm = Frame("arm");
    D3DXFRAME* rHand = Frame("R_hand");
    root->pFrameFirstChild = handR;
    handR->pFrameSibling = arm;
    arm->pFrameFirstChild = rHand;
    root->pFrameSibling = Frame("hand");
    D3DXMESHCONTAINER* a = nullptr;
    D3DXMESHCONTAINER* b = nullptr;
    allocator.CreateMeshContainer("a", nullptr, nullptr, nullptr, 0, nullptr, nullptr, &a);
    allocator.CreateMeshContainer("b", nullptr, nullptr, nullptr, 0, nullptr, nullptr, &b);
    a->pNextMeshContainer = b;
    rHand->pMeshContainer = a;
  }
  ~Tree() {
    // A test that destroys the tree itself must set root to null afterwards, or the same frames
    // would be destroyed again here.
    if (root) D3DXFrameDestroy(root, &allocator);
  }
};

TEST(FrameHierarchy, FindLooksAtChildrenBeforeSiblingsAndMatchesWholeNames) {
  Tree tree;
  EXPECT_EQ(D3DXFrameFind(tree.root, "body"), tree.root);
  D3DXFRAME* rHand = D3DXFrameFind(tree.root, "R_hand");
  ASSERT_NE(rHand, nullptr);
  EXPECT_STREQ(rHand->pMeshContainer->Name, "a");
  // R_hand and hand_R both contain this name and are reached earlier, yet only the frame called
  // exactly hand matches. The next check shows that case counts.
  EXPECT_EQ(D3DXFrameFind(tree.root, "hand"), tree.root->pFrameSibling);
  EXPECT_EQ(D3DXFrameFind(tree.root, "HAND"), nullptr);
  EXPECT_EQ(D3DXFrameFind(tree.root, nullptr), nullptr);
  EXPECT_EQ(D3DXFrameFind(nullptr, "body"), nullptr);
}

TEST(FrameHierarchy, DestroyReleasesEveryContainerAndFrameChildrenFirst) {
  Tree tree;
  ASSERT_EQ(D3DXFrameDestroy(tree.root, &tree.allocator), D3D_OK);
  tree.root = nullptr;
  const std::vector<std::string>& gone = tree.allocator.destroyed;
  // Five frames and two containers.
  ASSERT_EQ(gone.size(), 7u);
  auto position = [&](const std::string& name) {
    // A name that is missing gives 7, the size of the log. The last check below therefore proves
    // that hand was destroyed at all.
    return std::find(gone.begin(), gone.end(), name) - gone.begin();
  };
  EXPECT_LT(position("mesh a"), position("R_hand"));
  EXPECT_LT(position("mesh b"), position("R_hand"));
  EXPECT_LT(position("R_hand"), position("arm"));
  EXPECT_LT(position("arm"), position("body"));
  EXPECT_LT(position("hand_R"), position("body"));
  EXPECT_LT(position("hand"), 7);
}

TEST(FrameHierarchy, ALikeTreeDestroyedAfterAnotherIsWalkedWithoutAllocatingAndInTheSameOrder) {
  Tree first;
  Tree second;
  ASSERT_EQ(D3DXFrameDestroy(first.root, &first.allocator), D3D_OK);
  first.root = nullptr;
  // Room is made beforehand so that the log itself does not grow during the counted walk.
  second.allocator.destroyed.reserve(first.allocator.destroyed.size());
  const test_support::AllocationCount count;
  ASSERT_EQ(D3DXFrameDestroy(second.root, &second.allocator), D3D_OK);
  EXPECT_EQ(count.count(), 0);
  second.root = nullptr;
  EXPECT_EQ(second.allocator.destroyed, first.allocator.destroyed);
}

TEST(FrameHierarchy, NamedMatricesAreDrivenByTheControllerTheyAreRegisteredWith) {
  Tree tree;
  ComPtr<ID3DXKeyframedAnimationSet> set;
  ASSERT_EQ(D3DXCreateKeyframedAnimationSet("wave", 1.0, D3DXPLAY_LOOP, 1, 0, nullptr, set.put()),
            D3D_OK);
  // The set runs at 1 tick per second, so advancing by 1.0 lands halfway between the keys at 0 and
  // 2. Linear interpolation between y = 0 and y = 4 gives 2.
  const D3DXKEY_VECTOR3 moves[] = {{0.0f, {0, 0, 0}}, {2.0f, {0, 4, 0}}};
  ASSERT_EQ(set->RegisterAnimationSRTKeys("arm", 0, 0, 2, nullptr, nullptr, moves, nullptr),
            D3D_OK);
  ComPtr<ID3DXAnimationController> controller;
  // Room for one output: only frames the sets animate are registered.
  ASSERT_EQ(D3DXCreateAnimationController(1, 1, 1, 0, controller.put()), D3D_OK);
  ASSERT_EQ(controller->RegisterAnimationSet(set.get()), D3D_OK);
  ASSERT_EQ(controller->SetTrackAnimationSet(0, set.get()), D3D_OK);
  // Gives the controller the addresses of the matrices inside the frames, so AdvanceTime writes
  // straight into them and the frames must live as long as it is advanced.
  ASSERT_EQ(D3DXFrameRegisterNamedMatrices(tree.root, controller.get()), D3D_OK);
  ASSERT_EQ(controller->AdvanceTime(1.0, nullptr), D3D_OK);
  D3DXFRAME* arm = D3DXFrameFind(tree.root, "arm");
  // Row 3 holds the translation and column 1 is y. The body is not animated and keeps its identity
  // matrix.
  EXPECT_EQ(arm->TransformationMatrix.m[3][1], 2.0f);
  EXPECT_EQ(tree.root->TransformationMatrix.m[3][1], 0.0f);
}

}  // namespace
