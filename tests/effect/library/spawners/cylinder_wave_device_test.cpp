// The ring waves on a headless device: their growth and flags, and which of them a nearer
// surface hides.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/library_arms.h"
#include "effect/model/billboard_camera.h"
#include "effect/model/effect_model.h"
#include "tests/effect/model/mesh_device_test.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using test_support::BackBufferPixel;

constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlack = 0xFF000000;

class FxBillboardRing : public effect_test::MeshDeviceTest {
 protected:
  void SetUp() override {
    // A failed ASSERT returns only from the function it stands in, so the macro is needed to stop
    // here when the base could not set up its device.
    ASSERT_NO_FATAL_FAILURE(MeshDeviceTest::SetUp());
    LookStraightDown();
    set_billboard_camera_direction_source([] { return D3DXVECTOR3(0.0f, -1.0f, 0.0f); });
  }

  // Clears to black with a surface at depth 0.3, nearer than the ground, then draws the ring.
  void DrawBehindWall(CEffectModel* ring) {
    // Clearing the depth buffer to 0.3 stands in for a wall over the whole target: a depth-tested
    // ring on the ground lies behind it and loses every pixel.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.3f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_TRUE(ring->Draw());
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
};

TEST_F(FxBillboardRing, TheOuterEdgeWidensBySqrtWithAFlatInnerEdgeAtHalf) {
  CEffectModel* ring = SpawnCylinderWave(D3DXVECTOR3(1.0f, 0.0f, 2.0f), 0x3C6464C8, 3.0f, 0x4664FA14, 1.5f, 0.8);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->layer, 5);
  EXPECT_TRUE(ring->depthTest);
  EXPECT_FALSE(ring->faceCamera);
  EXPECT_EQ(ring->model.slices, 32u);
  // The last window value equals the fifth spawn argument, 1.5.
  const float window[4] = {0.0f, 0.0f, 8.0f, 1.5f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ring->window[i], window[i]);
  const std::vector<SModelVertex> vertices = Vertices(ring->model);
  // Two edges of 33 vertices make 66: 32 slices need one extra vertex per edge to close the seam.
  ASSERT_EQ(vertices.size(), 66u);
  // The mesh has unit size, inner edge first at radius 0.5 and outer edge from index 33 at 1. The
  // scale alone turns it into world size, so the hole grows in step with the ring.
  EXPECT_NEAR(std::hypot(vertices[0].x, vertices[0].z), 0.5f, 1e-6f);
  EXPECT_NEAR(std::hypot(vertices[33].x, vertices[33].z), 1.0f, 1e-6f);
  for (double t : {0.2, 0.4}) {
    ring->elapsed = t;
    ASSERT_TRUE(ring->Update(0.0));
    // At 0.2 s of 0.8 s the root of a quarter gives 3 * 0.5 = 1.5, and at 0.4 s about 2.12. The
    // zero y scale below keeps the ring flat throughout.
    EXPECT_NEAR(ring->scale.x, 3.0 * std::sqrt(t / 0.8), 1e-5);
    EXPECT_EQ(ring->scale.y, 0.0f);
    EXPECT_EQ(ring->scale.z, ring->scale.x);
  }
  ring->elapsed = 0.8;
  EXPECT_FALSE(ring->Update(0.0));
  delete ring;
}

TEST_F(FxBillboardRing, OnlyTheRingWithoutDepthTestShowsThroughANearerSurface) {
  struct row_t {
    const char* name;
    CEffectModel* (*spawn)(const D3DXVECTOR3&, uint32_t, float, uint32_t, float, double);
    uint32_t on_the_ring;
  } rows[] = {{"depth-tested", SpawnCylinderWave, kBlack}, {"over the scene", SpawnCylinderWaveNoZ, kGreen}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty engine, and because SetUp ran once for both rows the camera
    // direction is given again after the reset.
    effect_test::ResetEffectEngine();
    set_billboard_camera_direction_source([] { return D3DXVECTOR3(0.0f, -1.0f, 0.0f); });
    CEffectModel* ring = row.spawn(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kGreen, 1.2f, kGreen, 1.0f, 1.0);
    ASSERT_NE(ring, nullptr);
    // The square root of 0.25 is 0.5, half of the full radius 1.2.
    ring->elapsed = 0.25;  // outer radius 0.6, inner 0.3
    ASSERT_TRUE(ring->Update(0.0));
    ASSERT_NO_FATAL_FAILURE(DrawBehindWall(ring));
    // This pixel falls between the two edges, so its colour depends on the depth test alone; the
    // next two stay black for both rings, inside the hole and outside the ring.
    EXPECT_EQ(BackBufferPixel(device_, 11, 8), row.on_the_ring);
    EXPECT_EQ(BackBufferPixel(device_, 8, 8), kBlack);  // the hole
    EXPECT_EQ(BackBufferPixel(device_, 0, 0), kBlack);
  }
}

TEST_F(FxBillboardRing, Id320StartsEightRingsAWhileApart) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 320;
  request.position = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  request.scale = 2.0f;
  // Dispatch returns null although it made rings, so they are picked out of the effect slots
  // below; the cast also skips empty slots.
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  std::vector<CEffectModel*> rings;
  for (size_t slot = 0; slot < EffectSlotCount(); ++slot) {
    if (auto* ring = dynamic_cast<CEffectModel*>(EffectSlot(slot))) rings.push_back(ring);
  }
  ASSERT_EQ(rings.size(), 8u);
  for (size_t k = 0; k < rings.size(); ++k) {
    // Ring k waits 0.07 * k seconds, so the eighth starts 0.49 s after the first.
    EXPECT_DOUBLE_EQ(rings[k]->elapsed, -0.07 * static_cast<double>(k));
    EXPECT_TRUE(rings[k]->faceCamera);
    EXPECT_FALSE(rings[k]->depthTest);
    EXPECT_EQ(rings[k]->lifetime, 0.7);
    EXPECT_EQ(rings[k]->start.colourA, 0x3C6464C8u);
    EXPECT_EQ(rings[k]->start.colourB, 0x4664FA14u);
    EXPECT_EQ(rings[k]->scaleTrack.p[0], 6.0f);
  }
}

}  // namespace
