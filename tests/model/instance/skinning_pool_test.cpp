// The skinning workers: how many there are, when they are made, a container queued twice, the
// pixels of a skin applied inside a drawing batch, of a figure standing still then moved, of a skin
// queued by a pass callback during a walk, large skins written part by part on fewer or
// more processors than workers, the batch's end skinning what workers kept off the processor
// leave, the shutdown that drains the queue and destroys every object, and skinning on the
// calling thread when no worker can be started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "device/graphics/application/d3d_shutdown_hook.h"
#include "model/instance/model_pass.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/model_registry.h"
#include "model/object/skinning.h"
#include "model/skinning/skinning_pool.h"
#include "platform/gfx/mesh/d3dx_skin_info.h"
#include "platform/sync/event.h"
#include "tests/model/instance/model_instance_fixture.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "vlib/log.h"

namespace instance_test {
namespace {

D3DMesh* SkinOf(const CModel& model) { return static_cast<D3DMesh*>(model.object->rootFrame->pMeshContainer); }

TEST(SkinningWorkerCount, OneFewerThanTheProcessorsFromTwoToEight) {
  const struct {
    int processors;
    uint32_t workers;
  } cases[] = {{-3, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {9, 8}, {16, 8}, {64, 8}};
  for (const auto& c : cases) EXPECT_EQ(SkinningWorkerCountFor(c.processors), c.workers) << c.processors;
}

using SkinningPoolTest = ModelInstanceTest;

TEST_F(SkinningPoolTest, ThePaletteGrowsWithSpareMatricesAndNeverShrinks) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = Loaded("mesh\\skin.x");
  std::vector<D3DXMATRIX> palette;
  EXPECT_EQ(SkinMeshContainer(SkinOf(*model), palette), S_OK);
  EXPECT_EQ(palette.size(), 65u);
  palette.resize(200);
  EXPECT_EQ(SkinMeshContainer(SkinOf(*model), palette), S_OK);
  EXPECT_EQ(palette.size(), 200u);
}

TEST_F(SkinningPoolTest, OutsideABatchASkinIsAppliedAtOnceAndNoWorkerIsMade) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = Loaded("mesh\\skin.x");
  SkinApplications() = 0;
  ASSERT_EQ(SkinningBatchDepth(), 0);
  EXPECT_EQ(model->Draw(nullptr, 0.0), S_OK);
  EXPECT_EQ(SkinApplications(), 1);
  EXPECT_EQ(SkinningWorkerCount(), 0u);
  EXPECT_FALSE(SkinningJobsPending());
}

TEST_F(SkinningPoolTest, AContainerQueuedTwiceBeforeAnyWorkerRunsIsSkinnedOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = Loaded("mesh\\skin.x");
  SkinApplications() = 0;
  {
    SkinningBatch batch;
    {
      // The workers wait for the lock that queueing holds.
      platform::sync::LockGuard hold(SkinningLock());
      EXPECT_EQ(QueueSkinningJob(model->object, SkinOf(*model)), S_OK);
      EXPECT_EQ(QueueSkinningJob(model->object, SkinOf(*model)), S_OK);
      EXPECT_EQ(model->object->refCount, 2) << "the job holds the object once";
    }
    EXPECT_TRUE(SkinningJobsPending());
    EXPECT_GE(SkinningWorkerCount(), 2u);
  }
  EXPECT_FALSE(SkinningJobsPending());
  EXPECT_EQ(SkinApplications(), 1);
  EXPECT_EQ(model->object->refCount, 1);
}

TEST_F(SkinningPoolTest, ShuttingDownDrainsTheQueueThenDestroysEveryObjectWhateverItsCount) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  std::vector<std::shared_ptr<CModel>> models;
  for (int i = 0; i < 3; ++i) models.push_back(Loaded("mesh\\skin.x", true));
  const auto kept = Loaded("mesh\\plain.x");
  kept->object->AddRef();
  SkinApplications() = 0;
  {
    SkinningBatch batch;
    {
      platform::sync::LockGuard hold(SkinningLock());
      for (const auto& model : models) QueueSkinningJob(model->object, SkinOf(*model));
      // Only the queue holds these objects now.
      models.clear();
    }
    ShutdownModelObjects();
    EXPECT_EQ(SkinningWorkerCount(), 0u);
    EXPECT_FALSE(SkinningJobsPending());
  }
  EXPECT_EQ(SkinApplications(), 3);
  EXPECT_EQ(FirstModelObject(), nullptr);
  EXPECT_EQ(FirstModelMesh(), nullptr);
  EXPECT_EQ(D3DObject::Find("plain.x"), nullptr);
  // A model that outlived its object has let go of it.
  EXPECT_EQ(kept->object, nullptr);
}

TEST_F(SkinningPoolTest, ThePoolStartsAgainAfterAShutdown) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  for (int round = 0; round < 2; ++round) {
    const auto model = Loaded("mesh\\skin.x");
    SkinApplications() = 0;
    {
      SkinningBatch batch;
      EXPECT_EQ(model->Draw(nullptr, 0.0), S_OK);
      EXPECT_GE(SkinningWorkerCount(), 2u);
    }
    EXPECT_EQ(SkinApplications(), 1) << round;
    ShutdownModelObjects();
  }
}

// A worker left without work while a batch stays open watches for the next job instead of
// sleeping; a wait for the workers inside the batch (a reader of a skinned mesh) must still end
// with every job queued so far applied, and the jobs queued after it are applied by the batch's
// end. Some jobs come while a worker watches, some while all sleep.
TEST_F(SkinningPoolTest, AWaitInsideAnOpenBatchEndsWithItsJobsAppliedAndTheBatchGoesOn) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  std::vector<std::shared_ptr<CModel>> models;
  for (int i = 0; i < 3; ++i) models.push_back(Loaded("mesh\\skin.x", true));
  for (const int workers : {1, 4}) {
    OverrideSkinningWorkerCount(workers);
    for (int round = 0; round < 20; ++round) {
      SkinApplications() = 0;
      {
        SkinningBatch batch;
        EXPECT_EQ(models[0]->Draw(nullptr, 0.0), S_OK);
        if (round % 2) platform::sync::SleepThread(1);
        SkinningBarrier();
        EXPECT_FALSE(SkinningJobsPending());
        EXPECT_EQ(SkinApplications(), 1) << workers << " workers, round " << round;
        EXPECT_EQ(models[1]->Draw(nullptr, 0.0), S_OK);
        if (round % 4 == 1) platform::sync::SleepThread(2);
        EXPECT_EQ(models[2]->Draw(nullptr, 0.0), S_OK);
        EXPECT_EQ(SkinningWorkerCount(), static_cast<uint32_t>(workers));
      }
      EXPECT_FALSE(SkinningJobsPending());
      EXPECT_EQ(SkinApplications(), 3) << workers << " workers, round " << round;
    }
    ShutdownModelObjects();
    for (int i = 0; i < 3; ++i) models[i] = Loaded("mesh\\skin.x", true);
  }
  OverrideSkinningWorkerCount(0);
}

// The pixels of the skinned cube, its bone one unit to the right, skinned inside a drawing
// batch or not, drawn by the pass drawing (which does not skin again).
std::vector<uint32_t> DrawMovedSkin(IDirect3DDevice9Ex* device, CModel& model, bool inBatch) {
  D3DXMatrixTranslation(&model.object->rootFrame->pFrameFirstChild->TransformationMatrix, 1, 0, 0);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  if (inBatch) {
    SkinningBatch batch;
    EXPECT_EQ(model.Draw(nullptr, 0.0), S_OK);
    EXPECT_GE(SkinningWorkerCount(), 2u);
  } else {
    EXPECT_EQ(model.Draw(nullptr, 0.0), S_OK);
  }
  DrawModelsPass(1, kEverySublayer, 1, nullptr);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  return test_support::OpaqueBackBufferPixels(device);
}

TEST_F(SkinningPoolTest, ASkinAppliedByTheWorkersDrawsTheSamePixelsAsOneAppliedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->passMask = 1;
    return S_OK;
  });
  const auto batched = Loaded("mesh\\skin.x", true);
  const auto direct = Loaded("mesh\\skin.x", true);
  direct->flags &= static_cast<uint8_t>(~CModel::kFlagPassDrawn);
  const std::vector<uint32_t> byWorkers = DrawMovedSkin(device_, *batched, true);
  batched->flags &= static_cast<uint8_t>(~CModel::kFlagPassDrawn);
  direct->flags |= CModel::kFlagPassDrawn;
  const std::vector<uint32_t> atOnce = DrawMovedSkin(device_, *direct, false);
  ASSERT_EQ(byWorkers.size(), 256u);
  EXPECT_EQ(byWorkers, atOnce);
  // The cube moved right: its left edge is now in the middle of the screen.
  EXPECT_EQ(byWorkers[8 * 16 + 12], kRed);
  EXPECT_EQ(byWorkers[8 * 16 + 5], kBackground);
}

// A figure standing still is skinned frame after frame with the same bones: it stays where it
// stands, a bone moved after such frames moves it (and moved back, back), and its working
// vertices written over by someone else are skinned again; on the calling thread and by the
// workers.
TEST_F(SkinningPoolTest, AFigureStandingStillDrawsWhereItsBonesAreWhenTheyMoveOrItsVerticesAreWritten) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->passMask = 1;
    return S_OK;
  });
  const auto model = Loaded("mesh\\skin.x", true);
  D3DXFRAME* bone = model->object->rootFrame->pFrameFirstChild;
  for (const bool inBatch : {false, true}) {
    SCOPED_TRACE(inBatch ? "in a batch" : "at once");
    const auto drawn = [&] {
      EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
      EXPECT_EQ(device_->BeginScene(), D3D_OK);
      if (inBatch) {
        SkinningBatch batch;
        EXPECT_EQ(model->Draw(nullptr, 0.0), S_OK);
      } else {
        EXPECT_EQ(model->Draw(nullptr, 0.0), S_OK);
      }
      DrawModelsPass(1, kEverySublayer, 1, nullptr);
      EXPECT_EQ(device_->EndScene(), D3D_OK);
      return test_support::OpaqueBackBufferPixels(device_);
    };
    D3DXMatrixIdentity(&bone->TransformationMatrix);
    const std::vector<uint32_t> atRest = drawn();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(drawn(), atRest) << frame;
    D3DXMatrixTranslation(&bone->TransformationMatrix, 1, 0, 0);
    const std::vector<uint32_t> moved = drawn();
    ASSERT_EQ(moved.size(), 256u);
    EXPECT_EQ(moved[8 * 16 + 12], kRed);
    EXPECT_EQ(moved[8 * 16 + 5], kBackground);
    EXPECT_NE(moved, atRest);
    EXPECT_EQ(drawn(), moved);
    D3DXMatrixIdentity(&bone->TransformationMatrix);
    EXPECT_EQ(drawn(), atRest);
    EXPECT_EQ(drawn(), atRest);
    ID3DXMesh* working = SkinOf(*model)->MeshData.pMesh;
    void* vertices = nullptr;
    ASSERT_EQ(working->LockVertexBuffer(0, &vertices), D3D_OK);
    std::memset(vertices, 0, size_t{working->GetNumVertices()} * working->GetNumBytesPerVertex());
    ASSERT_EQ(working->UnlockVertexBuffer(), D3D_OK);
    EXPECT_EQ(drawn(), atRest);
  }
}

// A pass callback may queue a skin while a walk goes on, here by moving and drawing a skinned
// model listed after its own inside an open drawing batch: the walk must have that skin written
// before it draws the skinned model, in every round, with one worker or several.
TEST_F(SkinningPoolTest, ASkinQueuedByAPassCallbackDuringAWalkIsWrittenBeforeTheWalkDrawsIt) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  SetSetup([](CModel*, D3DXFRAME*, D3DMesh*, SModelSubset* subset, void*) {
    subset->passMask = 1;
    return S_OK;
  });
  static CModel* moved;
  static int calls;
  calls = 0;
  for (const int workers : {1, 4}) {
    OverrideSkinningWorkerCount(workers);
    const auto caller = Loaded("mesh\\plain.x");
    const auto skinned = Loaded("mesh\\skin.x", true);
    moved = skinned.get();
    caller->passCallback = [](CModel*, int phase, int32_t, int32_t, uint32_t, void*, void*) {
      if (phase != 1) return 0;
      ++calls;
      D3DXMatrixTranslation(&moved->object->rootFrame->pFrameFirstChild->TransformationMatrix, 1, 0, 0);
      EXPECT_EQ(moved->Draw(nullptr, 0.0), S_OK);
      EXPECT_TRUE(SkinningJobsPending());
      // The caller's own subsets are not drawn.
      return 1;
    };
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(testing::Message() << workers << " workers, round " << round);
      D3DXMatrixIdentity(&moved->object->rootFrame->pFrameFirstChild->TransformationMatrix);
      EXPECT_EQ(skinned->Draw(nullptr, 0.0), S_OK);
      ASSERT_FALSE(SkinningJobsPending());
      SkinApplications() = 0;
      EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
      EXPECT_EQ(device_->BeginScene(), D3D_OK);
      {
        SkinningBatch batch;
        DrawModelsPass(1, kEverySublayer, 1, nullptr);
        EXPECT_EQ(SkinApplications(), 1);
      }
      EXPECT_EQ(device_->EndScene(), D3D_OK);
      const std::vector<uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
      ASSERT_EQ(pixels.size(), 256u);
      // Moved right: its left edge in the middle of the screen.
      EXPECT_EQ(pixels[8 * 16 + 12], kRed);
      EXPECT_EQ(pixels[8 * 16 + 5], kBackground);
    }
    ShutdownModelObjects();
  }
  EXPECT_EQ(calls, 20);
  OverrideSkinningWorkerCount(0);
}

// How a large skin's bones list their vertices.
enum class Influences {
  // Bones a and b on every vertex, c on every third, each list in vertex order.
  InOrder,
  // The same lists from the last vertex to the first, and every seventh vertex on no bone.
  Reversed,
  // As in order, but c lists each of the first 5000 vertices twice: more influences than the
  // first part has vertices, so the skin cannot be cut.
  TwiceOverTheFirstPart,
};

// A skinned strip of 12,411 vertices (six parts' worth) with positions and normals of uneven
// values, on bones a, b and c chained below the root, made by the loader's hook.
class LargeSkinned {
 public:
  static constexpr uint32_t kVertices = 3 * 4096 + 123;

  explicit LargeSkinned(Influences influences) { Build(influences); }

  D3DObject* object() const { return object_.get(); }
  // For a test that destroys the object otherwise.
  void LetGoOfObject() { static_cast<void>(object_.release()); }
  D3DMesh* mesh() const { return mesh_; }

  // Bends the chain by `angle`.
  void Pose(float angle) {
    D3DXFRAME* a = object_->rootFrame->pFrameFirstChild;
    D3DXMATRIX turn, move;
    D3DXMatrixRotationZ(&turn, angle);
    D3DXMatrixTranslation(&move, 0.5f, -1.25f, 2.0f);
    D3DXMatrixMultiply(&a->TransformationMatrix, &turn, &move);
    D3DXMatrixRotationY(&a->pFrameFirstChild->TransformationMatrix, angle * 0.7f);
    D3DXMatrixScaling(&a->pFrameFirstChild->pFrameFirstChild->TransformationMatrix, 1.5f, 0.75f, 1.0f - angle);
    object_->Update(0.0);
  }

  std::vector<uint8_t> Written() const { return Bytes(mesh_->MeshData.pMesh); }
  std::vector<uint8_t> BindPose() const { return Bytes(mesh_->bindPoseMesh); }

 private:
  void Build(Influences influences) {
    object_->rootFrame = model_test::NewFrame("root");
    D3DXFRAME* a = model_test::NewFrame("a");
    D3DXFRAME* b = model_test::NewFrame("b");
    D3DXFRAME* c = model_test::NewFrame("c");
    object_->rootFrame->pFrameFirstChild = a;
    a->pFrameFirstChild = b;
    b->pFrameFirstChild = c;
    constexpr uint32_t kFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
    ComPtr<ID3DXMesh> strip;
    ASSERT_EQ(D3DXCreateMeshFVF(2, kVertices, D3DXMESH_SYSTEMMEM, kFvf, nullptr, strip.put()), S_OK);
    float* vertex = nullptr;
    ASSERT_EQ(strip->LockVertexBuffer(0, reinterpret_cast<void**>(&vertex)), S_OK);
    for (uint32_t i = 0; i < kVertices; ++i) {
      const float at[6] = {static_cast<float>(i % 97) * 0.37f - 11.3f, static_cast<float>(i / 97) * 0.113f,
                           static_cast<float>(i % 13) * -0.71f, 0.6f, static_cast<float>(i % 5) * 0.2f - 0.4f, 0.8f};
      for (float value : at) *vertex++ = value;
    }
    strip->UnlockVertexBuffer();
    uint16_t* index = nullptr;
    ASSERT_EQ(strip->LockIndexBuffer(0, reinterpret_cast<void**>(&index)), S_OK);
    const uint16_t faces[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(index, faces, sizeof faces);
    strip->UnlockIndexBuffer();

    ComPtr<ID3DXSkinInfo> skin;
    ASSERT_EQ(D3DXCreateSkinInfoFVF(kVertices, kFvf, 3, skin.put()), S_OK);
    std::vector<uint32_t> vertices[3];
    std::vector<float> weights[3];
    for (uint32_t i = 0; i < kVertices; ++i) {
      if (influences == Influences::Reversed && i % 7 == 0) continue;
      const float share = static_cast<float>(i % 10) / 10.0f;
      vertices[0].push_back(i);
      weights[0].push_back(share);
      vertices[1].push_back(i);
      weights[1].push_back(1.0f - share);
      if (i % 3 == 0) {
        vertices[2].push_back(i);
        weights[2].push_back(0.25f);
      }
    }
    if (influences == Influences::TwiceOverTheFirstPart) {
      vertices[2].clear();
      weights[2].clear();
      for (int round = 0; round < 2; ++round) {
        for (uint32_t i = 0; i < 5000; ++i) {
          vertices[2].push_back(i);
          weights[2].push_back(0.125f);
        }
      }
    }
    const char* names[3] = {"a", "b", "c"};
    for (uint32_t bone = 0; bone < 3; ++bone) {
      if (influences == Influences::Reversed) {
        std::reverse(vertices[bone].begin(), vertices[bone].end());
        std::reverse(weights[bone].begin(), weights[bone].end());
      }
      skin->SetBoneName(bone, names[bone]);
      ASSERT_EQ(skin->SetBoneInfluence(bone, static_cast<uint32_t>(vertices[bone].size()), vertices[bone].data(),
                                       weights[bone].data()),
                S_OK);
    }
    AllocateHierarchy hooks(object_.get());
    const D3DXMESHDATA data{D3DXMESHTYPE_MESH, strip.get()};
    const D3DXMATERIAL material = model_test::Material(0xFFFFFFFF);
    D3DXMESHCONTAINER* container = nullptr;
    ASSERT_EQ(hooks.CreateMeshContainer("strip", &data, &material, nullptr, 1, nullptr, skin.get(), &container), S_OK);
    object_->rootFrame->pMeshContainer = container;
    mesh_ = static_cast<D3DMesh*>(container);
    ASSERT_EQ(object_->LinkBones(), S_OK);
  }

  static std::vector<uint8_t> Bytes(ID3DXMesh* mesh) {
    void* data = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), S_OK);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size_t{mesh->GetNumVertices()} * mesh->GetNumBytesPerVertex());
    mesh->UnlockVertexBuffer();
    return copy;
  }

  model_test::ObjectPtr object_ = model_test::NewObject();
  D3DMesh* mesh_ = nullptr;
};

class LargeSkinTest : public testing::Test {
 protected:
  void SetUp() override { OverrideSkinningWorkerCount(4); }
  void TearDown() override {
    ShutdownModelObjects();
    OverrideSkinningWorkerCount(0);
  }
};

TEST_F(LargeSkinTest, ALargeSkinWrittenByTheWorkersIsTheSameToTheBitAsOneWrittenWholeOnTheCallingThread) {
  const struct {
    Influences influences;
    const char* name;
  } cases[] = {{Influences::InOrder, "in order"},
               {Influences::Reversed, "reversed, some vertices on no bone"},
               {Influences::TwiceOverTheFirstPart, "not cut"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LargeSkinned whole(c.influences);
    LargeSkinned byWorkers(c.influences);
    ASSERT_FALSE(HasFatalFailure());
    // The second frame reuses what the first made of the skin.
    for (float angle : {0.3f, -1.1f}) {
      whole.Pose(angle);
      byWorkers.Pose(angle);
      ASSERT_EQ(SkinMeshContainerNow(whole.mesh()), S_OK);
      {
        SkinningBatch batch;
        ASSERT_EQ(QueueSkinningJob(byWorkers.object(), byWorkers.mesh()), S_OK);
      }
      EXPECT_EQ(SkinningWorkerCount(), 4u);
      EXPECT_FALSE(SkinningJobsPending());
      ASSERT_NE(whole.Written(), whole.BindPose());
      EXPECT_TRUE(byWorkers.Written() == whole.Written()) << angle;
    }
    EXPECT_EQ(byWorkers.object()->refCount, 1) << "the jobs let their object go";
  }
}

// The first `count` processors the process may run on; empty when it may run on fewer.
std::vector<int> FirstProcessors(size_t count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::vector<int> first;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return first;
  for (int cpu = 0; cpu < CPU_SETSIZE && first.size() < count; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) first.push_back(cpu);
  if (first.size() < count) first.clear();
  return first;
}

// Runs `draw` on a thread of its own held to `processors` (all the process's when empty), as a
// drawing thread of a pinned game; the workers it starts inherit its processors.
template <typename Draw>
void DrawOnProcessors(const std::vector<int>& processors, Draw draw) {
  std::thread drawing([&] {
    if (!processors.empty()) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int cpu : processors) CPU_SET(cpu, &set);
      ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    }
    draw();
  });
  drawing.join();
}

// Several large skins in one batch: more parts than workers, splits of several containers in
// progress at once, and the batch's end watching the last parts or taking some itself. With as
// many workers as the drawing thread has processors or more, some workers stay asleep and the
// batch's end skins in their place.
TEST_F(LargeSkinTest, LargeSkinsQueuedTogetherAreWrittenToTheBitWhateverTheWorkersAndProcessors) {
  const Influences kinds[] = {Influences::InOrder, Influences::Reversed, Influences::InOrder, Influences::Reversed};
  const struct {
    int workers;
    size_t processors;  // 0: all the process may use
  } cases[] = {{1, 0}, {2, 0}, {4, 0}, {1, 1}, {2, 1}, {4, 2}, {2, 2}, {4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.workers << " workers on " << c.processors << " processors");
    const std::vector<int> processors = FirstProcessors(c.processors);
    if (c.processors > 0 && processors.empty()) continue;
    ShutdownModelObjects();
    OverrideSkinningWorkerCount(c.workers);
    std::vector<std::unique_ptr<LargeSkinned>> whole, byWorkers;
    for (const Influences kind : kinds) {
      whole.push_back(std::make_unique<LargeSkinned>(kind));
      byWorkers.push_back(std::make_unique<LargeSkinned>(kind));
    }
    ASSERT_FALSE(HasFatalFailure());
    for (float angle : {0.4f, -0.9f, 1.3f}) {
      for (size_t i = 0; i < whole.size(); ++i) {
        whole[i]->Pose(angle + 0.1f * static_cast<float>(i));
        byWorkers[i]->Pose(angle + 0.1f * static_cast<float>(i));
        ASSERT_EQ(SkinMeshContainerNow(whole[i]->mesh()), S_OK);
      }
      DrawOnProcessors(processors, [&] {
        SkinningBatch batch;
        for (const auto& figure : byWorkers) ASSERT_EQ(QueueSkinningJob(figure->object(), figure->mesh()), S_OK);
      });
      EXPECT_FALSE(SkinningJobsPending());
      EXPECT_EQ(SkinningWorkerCount(), static_cast<uint32_t>(c.workers));
      for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_TRUE(byWorkers[i]->Written() == whole[i]->Written()) << "skin " << i << " at " << angle;
    }
    for (const auto& figure : byWorkers) EXPECT_EQ(figure->object()->refCount, 1) << "the jobs let their object go";
  }
}

TEST_F(LargeSkinTest, ALargeSkinGivenVertexColoursAfterItsFirstFrameIsWrittenInItsNewLayout) {
  LargeSkinned whole(Influences::InOrder);
  LargeSkinned byWorkers(Influences::InOrder);
  ASSERT_FALSE(HasFatalFailure());
  for (int frame = 0; frame < 2; ++frame) {
    if (frame == 1) {
      ASSERT_EQ(whole.object()->SetAlpha(whole.mesh(), 128), S_OK);
      ASSERT_EQ(byWorkers.object()->SetAlpha(byWorkers.mesh(), 128), S_OK);
      ASSERT_EQ(byWorkers.mesh()->MeshData.pMesh->GetNumBytesPerVertex(), 28u);
    }
    whole.Pose(0.5f);
    byWorkers.Pose(0.5f);
    ASSERT_EQ(SkinMeshContainerNow(whole.mesh()), S_OK);
    {
      SkinningBatch batch;
      ASSERT_EQ(QueueSkinningJob(byWorkers.object(), byWorkers.mesh()), S_OK);
    }
    EXPECT_TRUE(byWorkers.Written() == whole.Written()) << frame;
  }
}

TEST_F(LargeSkinTest, AShutdownLetsGoOfTheSkinsThePoolCut) {
  LargeSkinned figure(Influences::InOrder);
  ASSERT_FALSE(HasFatalFailure());
  const ComPtr<ID3DXSkinInfo> skin = ComPtr<ID3DXSkinInfo>::Share(figure.mesh()->pSkinInfo);
  figure.Pose(0.2f);
  {
    SkinningBatch batch;
    ASSERT_EQ(QueueSkinningJob(figure.object(), figure.mesh()), S_OK);
  }
  // The shutdown destroys the figure's object and its container with it.
  figure.LetGoOfObject();
  ShutdownModelObjects();
  EXPECT_EQ(skin->AddRef(), 2u) << "only this test holds the skin";
  skin->Release();
}

// Worker threads kept back before their first step, as a loaded machine keeps woken workers off
// its processors; let go after 10 s at the latest, so that no fault holds a test for ever.
struct HeldBackThreads {
  static inline platform::sync::Event gate{true, false};
  static inline std::atomic<int> started{0};
  static inline platform::sync::Thread::Routine routine = nullptr;
  static void Held(uint32_t argument) {
    gate.wait(10000);
    ++started;
    routine(argument);
  }
  static std::unique_ptr<platform::sync::Thread> Start(platform::sync::Thread::Routine worker, uint32_t argument) {
    routine = worker;
    return platform::sync::Thread::Start(&Held, argument);
  }
};

TEST_F(LargeSkinTest, TheThreadEndingABatchSkinsWhatWorkersKeptOffTheProcessorCannot) {
  LargeSkinned whole(Influences::InOrder);
  LargeSkinned wholeReversed(Influences::Reversed);
  LargeSkinned byBatchEnd(Influences::InOrder);
  LargeSkinned reversedByBatchEnd(Influences::Reversed);
  ASSERT_FALSE(HasFatalFailure());
  HeldBackThreads::gate.reset();
  HeldBackThreads::started = 0;
  const SkinningThreadStarter previous = ReplaceSkinningThreadStarter(&HeldBackThreads::Start);
  for (LargeSkinned* figure : {&whole, &wholeReversed, &byBatchEnd, &reversedByBatchEnd}) figure->Pose(0.7f);
  ASSERT_EQ(SkinMeshContainerNow(whole.mesh()), S_OK);
  ASSERT_EQ(SkinMeshContainerNow(wholeReversed.mesh()), S_OK);
  {
    SkinningBatch batch;
    EXPECT_EQ(QueueSkinningJob(byBatchEnd.object(), byBatchEnd.mesh()), S_OK);
    EXPECT_EQ(QueueSkinningJob(reversedByBatchEnd.object(), reversedByBatchEnd.mesh()), S_OK);
    EXPECT_EQ(SkinningWorkerCount(), 4u);
  }
  EXPECT_EQ(HeldBackThreads::started, 0) << "the batch waited for the workers";
  EXPECT_FALSE(SkinningJobsPending());
  EXPECT_TRUE(byBatchEnd.Written() == whole.Written());
  EXPECT_TRUE(reversedByBatchEnd.Written() == wholeReversed.Written());
  EXPECT_EQ(byBatchEnd.object()->refCount, 1) << "the jobs let their object go";
  HeldBackThreads::gate.set();
  ReplaceSkinningThreadStarter(previous);
}

struct FailingSecondThread {
  static inline int started = 0;
  static std::unique_ptr<platform::sync::Thread> Start(platform::sync::Thread::Routine routine, uint32_t argument) {
    if (started++ > 0) return nullptr;
    return platform::sync::Thread::Start(routine, argument);
  }
};

TEST_F(SkinningPoolTest, WhenNoWorkerCanBeStartedSkinsAreAppliedOnTheCallingThread) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = Loaded("mesh\\skin.x");
  FailingSecondThread::started = 0;
  const SkinningThreadStarter previous = ReplaceSkinningThreadStarter(&FailingSecondThread::Start);
  SkinApplications() = 0;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  {
    SkinningBatch batch;
    EXPECT_EQ(QueueSkinningJob(model->object, SkinOf(*model)), S_OK);
    EXPECT_EQ(SkinApplications(), 1);
    EXPECT_EQ(QueueSkinningJob(model->object, SkinOf(*model)), S_OK);
    EXPECT_EQ(SkinApplications(), 2);
    EXPECT_EQ(SkinningWorkerCount(), 0u);
    EXPECT_FALSE(SkinningJobsPending());
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(FailingSecondThread::started, 2);
  EXPECT_THAT(log, testing::HasSubstr("QueueSkinningJob: the skinning workers cannot be started"));
  EXPECT_EQ(log.find("QueueSkinningJob"), log.rfind("QueueSkinningJob")) << "said once";
  ReplaceSkinningThreadStarter(previous);
}

TEST_F(SkinningPoolTest, DestroyingTheDirect3DApplicationDestroysTheModelObjectsFirst) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
  const auto model = Loaded("mesh\\skin.x");
  {
    SkinningBatch batch;
    model->Draw(nullptr, 0.0);
  }
  const D3DShutdownHook previous = SetD3DShutdownHook(&ShutdownModelObjects);
  DestroyD3DApplication(g_D3DApplication);
  g_D3DApplication = nullptr;
  SetD3DShutdownHook(previous);
  EXPECT_EQ(FirstModelObject(), nullptr);
  EXPECT_EQ(SkinningWorkerCount(), 0u);
  EXPECT_EQ(model->object, nullptr);
}

}  // namespace
}  // namespace instance_test
