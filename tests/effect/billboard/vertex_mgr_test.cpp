// The per-layer batcher's bookkeeping: slots, its place in the effect list, the time each
// billboard is advanced by, billboards that arrive between update and draw, and after-images.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_draw.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "tests/effect/billboard/billboard_test_support.h"

namespace {

using billboard_test::BillboardTest;
using billboard_test::CountingBillboard;
using billboard_test::Desc;
using namespace efEffect;

using VertexMgrTest = BillboardTest;

// Slots are handed out in order of adding, so a, b and c get 0, 1 and 2. The free list works as a
// stack: it holds {0, 2} after the first update, d takes the 2 from its end and e the 0 that is
// left, and the slot count stays at 3.
TEST_F(VertexMgrTest, SlotsAreReusedLastFreedFirstAndASecondAddKeepsTheSlot) {
  auto* a = new CountingBillboard(0.0, 3);
  auto* b = new CountingBillboard(10.0, 3);
  auto* c = new CountingBillboard(0.0, 3);
  ASSERT_EQ(CVertexMgr::Add(a), a);
  ASSERT_EQ(CVertexMgr::Add(b), b);
  ASSERT_EQ(CVertexMgr::Add(c), c);
  // Adding a registered billboard again returns the same pointer and leaves it at index 1. A
  // second slot for it would make the count below 4.
  EXPECT_EQ(CVertexMgr::Add(b), b);
  EXPECT_EQ(b->index, 1);
  CVertexMgr* manager = CVertexMgr::OfLayer(3);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->SlotCount(), 3u);

  UpdateEffects(0.1);  // a and c end: slots 0 then 2 are freed
  EXPECT_EQ(manager->FreeSlots(), (std::vector<int32_t>{0, 2}));
  auto* d = new CountingBillboard(10.0, 3);
  auto* e = new CountingBillboard(10.0, 3);
  CVertexMgr::Add(d);
  CVertexMgr::Add(e);
  EXPECT_EQ(d->index, 2);
  EXPECT_EQ(e->index, 0);
  EXPECT_EQ(manager->SlotCount(), 3u);
  EXPECT_EQ(CVertexMgr::Add(nullptr), nullptr);
  // Layer 16 is out of range, so Add refuses the billboard and takes no ownership. That is why
  // this one can live on the stack.
  CountingBillboard outside(1.0, 16);
  EXPECT_EQ(CVertexMgr::Add(&outside), nullptr);
}

TEST_F(VertexMgrTest, ManagerIsAnEffectOfItsLayerAndGoesWithItsLastBillboard) {
  effect_test::effect_log_t log;
  auto* early = effect_test::MakeEffect("early", &log, {.layer = 5});
  delete early;  // leaves slot 0 free
  CVertexMgr::Add(new CountingBillboard(0.05, 5));
  CVertexMgr* manager = CVertexMgr::OfLayer(5);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->listIndex, 0) << "layers other than 1 and 2 reuse a free slot";
  EXPECT_EQ(EffectLayerCount(5), 1);
  EXPECT_EQ(manager->updateMask, kEffectAllGroups);

  CVertexMgr::Add(new CountingBillboard(0.05, 1));
  EXPECT_EQ(CVertexMgr::OfLayer(1)->listIndex, 1) << "layers 1 and 2 append";

  // Both updates are needed. A manager's first frame is a step of 0, so the billboards of 0.05 s
  // outlive it; the second frame moves them to 0.1, they end, and their managers leave with them.
  UpdateEffects(0.0);
  UpdateEffects(0.1);
  EXPECT_EQ(CVertexMgr::OfLayer(5), nullptr);
  EXPECT_EQ(CVertexMgr::OfLayer(1), nullptr);
  EXPECT_EQ(EffectLayerCount(5), 0);
  CVertexMgr::Add(new CountingBillboard(1.0, 5));
  EXPECT_NE(CVertexMgr::OfLayer(5), nullptr) << "the next billboard makes a new manager";
}

TEST_F(VertexMgrTest, EachBillboardAdvancesByItsScaledTimeOnceUpdatedAndWhileInTheUpdateGroups) {
  auto* plain = new CountingBillboard(10.0);
  auto* slow = new CountingBillboard(10.0);
  slow->timeScale = 0.5;
  auto* masked = new CountingBillboard(10.0);
  masked->updateMask = kEffectAttachedGroup;
  auto* delayed = new CountingBillboard(10.0);
  delayed->elapsed = -0.15;
  for (CBillboard* b : {static_cast<CBillboard*>(plain), static_cast<CBillboard*>(slow),
                        static_cast<CBillboard*>(masked), static_cast<CBillboard*>(delayed)}) {
    CVertexMgr::Add(b);
  }
  // The mask is global and holds the base group alone, while the billboard called masked belongs
  // to the attached group. It is still updated in every frame, but with a step of 0, so a
  // billboard outside the groups stands still instead of being skipped.
  EffectUpdateMask = kEffectBaseGroup;
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  EXPECT_EQ(plain->steps, (std::vector<double>{0.0, 0.1, 0.1}));
  EXPECT_EQ(slow->steps, (std::vector<double>{0.0, 0.05, 0.05}));
  EXPECT_EQ(masked->steps, (std::vector<double>{0.0, 0.0, 0.0}));
  // Three updates of 0.1 give 0.2, not 0.3, because the first counts as 0.
  EXPECT_DOUBLE_EQ(plain->elapsed, 0.2);
  // The manager's own first frame is a step of 0; the delay runs out in the third frame, whose
  // overshoot stays while its first step is 0.
  EXPECT_EQ(delayed->steps, (std::vector<double>{0.0}));
  // The clock goes -0.15, -0.05, 0.05 over the three frames. While it is negative Update is not
  // called, which is why steps holds a single entry.
  EXPECT_NEAR(delayed->elapsed, 0.05, 1e-12);
}

// Drawing must not meet a billboard that has never been updated, since its vertices would not be
// built and one that is already over would show. The draw therefore runs the missing first update,
// with a step of 0, for whatever was added since the layer's own update.
TEST_F(VertexMgrTest, ABillboardAddedAfterItsLayersUpdateIsUpdatedWithZeroBeforeDrawAndWaitsAFrame) {
  auto* old = new CountingBillboard(10.0);
  CVertexMgr::Add(old);
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  auto* late = new CountingBillboard(10.0);
  bool endedDeleted = false;
  // With a life of 0 it ends in its first update, which here happens inside DrawEffects. It held
  // slot 2, after old in 0 and late in 1, so 2 is the slot that turns up in the free list.
  auto* ended = new CountingBillboard(0.0, 0, &endedDeleted);
  CVertexMgr::Add(late);
  CVertexMgr::Add(ended);
  DrawEffects(0, kEffectAllGroups);
  EXPECT_EQ(late->steps, (std::vector<double>{0.0}));
  EXPECT_EQ(late->builds, 1);
  EXPECT_TRUE(endedDeleted) << "its first update ended it, so it is removed instead of drawn";
  EXPECT_EQ(CVertexMgr::OfLayer(0)->FreeSlots(), (std::vector<int32_t>{2}));

  UpdateEffects(0.1);
  EXPECT_EQ(late->elapsed, 0.0) << "its clock starts with the next frame";
  UpdateEffects(0.1);
  EXPECT_DOUBLE_EQ(late->elapsed, 0.1);
  // Four updates of 0.1 have run and the manager's first counted as 0, which leaves 0.3.
  EXPECT_NEAR(old->elapsed, 0.3, 1e-12);
}

TEST_F(VertexMgrTest, KeptBillboardsAreOnlyUnregisteredWhenTheyEndOrTheirManagerGoes) {
  // Both billboards are on the stack, so the keep flag has to be set before Add: without it the
  // manager would delete them when they end or when it goes itself.
  CountingBillboard kept(0.0, 2);
  kept.flags |= kBillboardKeepOnFinish;
  CountingBillboard keptLong(10.0, 2);
  keptLong.flags |= kBillboardKeepOnFinish;
  CVertexMgr::Add(&kept);
  CVertexMgr::Add(&keptLong);
  UpdateEffects(0.0);
  // One comparison checks two bits: the registered bit is gone and the updated bit is set, so the
  // billboard had its update before it was let go.
  EXPECT_EQ(kept.flags & (kBillboardRegistered | kBillboardUpdated), kBillboardUpdated);
  ClearEffects();
  EXPECT_EQ(CVertexMgr::OfLayer(2), nullptr);
  EXPECT_EQ(keptLong.flags & kBillboardRegistered, 0u);
}

// Makes x the start plus the elapsed time, so the x of a frozen copy tells when it was made. y and
// z are left as they are.
bool MoveRight(float* out, const float* start, double elapsed, double, EaseFn, const float*, const float*) {
  out[0] = start[0] + static_cast<float>(elapsed);
  return true;
}

TEST_F(VertexMgrTest, AfterImagesArePlainFrozenCopiesMadeAtEachInterval) {
  auto* parent = new CBBAfter(Desc(), 0, 1.0);
  parent->positionTrack.callback = MoveRight;
  parent->trackMask = kTrackPosition;
  // Keeping the parent lets the test read it after it has ended, and makes the test responsible
  // for deleting it.
  parent->flags |= kBillboardKeepOnFinish;
  CVertexMgr::Add(parent);
  // Uses up the manager's first frame, which counts as 0, so the five updates that follow add
  // their full 0.05 and the parent reaches 0.25.
  UpdateEffects(0.0);
  // The interval is the single-precision 0.1, a hair above 0.1: elapsed 0.1 and 0.2 are still
  // short of a whole interval, so the images come at 0.15 and 0.25.
  for (int i = 0; i < 5; ++i) UpdateEffects(0.05);
  CVertexMgr* manager = CVertexMgr::OfLayer(0);
  ASSERT_EQ(manager->SlotCount(), 3u);
  for (size_t slot = 1; slot < 3; ++slot) {
    CBillboard* image = manager->Slot(slot);
    ASSERT_NE(image, nullptr);
    // The images must not be after-image billboards themselves, or they would throw images of
    // their own. With no track mask and a default position track, they also stay where they were
    // copied.
    EXPECT_EQ(dynamic_cast<CBBAfter*>(image), nullptr);
    EXPECT_EQ(image->flags & kBillboardKeepOnFinish, 0u);
    EXPECT_EQ(image->trackMask, 0u);
    EXPECT_EQ(image->life, 1.0);
    EXPECT_TRUE(image->positionTrack.IsDefault());
  }
  EXPECT_NEAR(manager->Slot(1)->position.x, 0.15f, 1e-6f);
  EXPECT_NEAR(manager->Slot(2)->position.x, 0.25f, 1e-6f);
  EXPECT_NEAR(parent->position.x, 0.25f, 1e-6f);

  parent->afterImageInterval = 0.0;
  for (int i = 0; i < 4; ++i) UpdateEffects(0.05);
  EXPECT_EQ(manager->SlotCount(), 3u) << "an interval of 0 makes none";

  // The images end with their life although the parent is kept; the parent is only unregistered.
  parent->trackMask = 0;
  // 30 steps of 0.05 are 1.5 s, longer than the life of 1.0 of the parent and its images. Once
  // none of them is left the manager goes too.
  for (int i = 0; i < 30; ++i) UpdateEffects(0.05);
  EXPECT_EQ(CVertexMgr::OfLayer(0), nullptr);
  EXPECT_EQ(parent->flags & kBillboardRegistered, 0u);
  delete parent;
}

}  // namespace
