// The skinning workers: how many there are, when they are made, a container queued twice, the
// pixels of a skin applied inside a drawing batch, the shutdown that drains the queue and
// destroys every object, and skinning on the calling thread when no worker can be started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "device/graphics/application/d3d_shutdown_hook.h"
#include "model/instance/model_pass.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/model_registry.h"
#include "model/object/skinning.h"
#include "model/skinning/skinning_pool.h"
#include "tests/model/instance/model_instance_fixture.h"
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
