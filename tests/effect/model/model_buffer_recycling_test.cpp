// The buffers of generated meshes come from the device's recycled buffer pools: a buffer taken
// again reads as a new one would, and a rolling stream of meshed effects and particles, drawn
// every frame and broken up as it is made, asks the heap for nothing once warm.
#include <gtest/gtest.h>

#include <cstdint>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_draw.h"
#include "effect/effect_update.h"
#include "effect/model/effect_model.h"
#include "tests/effect/model/mesh_device_test.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace efEffect;
using effect_test::MeshDeviceTest;

constexpr float kPi = 3.14159265f;

class ModelBufferRecyclingTest : public MeshDeviceTest {
 protected:
  static void FillVertices(SModelBuffers& buffers, uint32_t count, float x) {
    buffer_lock_t<IDirect3DVertexBuffer9> lock(buffers.vertices.buffer);
    ASSERT_TRUE(lock.locked());
    for (uint32_t i = 0; i < count; ++i) lock.as<SModelVertex>()[i] = {x, x, x, 0xFFFFFFFFu, x, x};
  }
  // Whether vertices [from, to) are all zero bytes.
  static bool ZeroFrom(SModelBuffers& buffers, uint32_t from, uint32_t to) {
    buffer_lock_t<IDirect3DVertexBuffer9> lock(buffers.vertices.buffer);
    EXPECT_TRUE(lock.locked());
    if (!lock.locked()) return false;
    const auto* bytes = lock.as<const unsigned char>();
    for (size_t i = from * sizeof(SModelVertex); i < to * sizeof(SModelVertex); ++i) {
      if (bytes[i] != 0) return false;
    }
    return true;
  }
};

// Lives three frames and throws a particle of 0.1 s every update.
class Sparkler final : public CEffect {
 public:
  Sparkler() : CEffect(3, kEffectAllGroups, kEffectAllGroups, 0.0, kRegisterInsert) {}
  bool Update(double) override {
    SBillboardDesc desc;
    desc.width = desc.height = 0.5f;
    desc.color = 0x80FFFFFF;
    CVertexMgr::Add(new CBillboard(desc, 5, 0.1));
    return elapsed < 0.04;
  }
};

}  // namespace

TEST_F(ModelBufferRecyclingTest, ABufferTakenAgainHoldsNothingOfTheMeshBefore) {
  IDirect3DVertexBuffer9* first = nullptr;
  {
    SModelBuffers before;
    ASSERT_TRUE(before.Resize(4, 6));
    FillVertices(before, 4, 7.0f);
    first = before.vertices.buffer.get();
  }
  SModelBuffers after;
  ASSERT_TRUE(after.Resize(4, 6));
  EXPECT_EQ(after.vertices.buffer.get(), first);  // the pool's, not a new one
  EXPECT_TRUE(ZeroFrom(after, 0, 4));
}

TEST_F(ModelBufferRecyclingTest, GrowingWithinTheBufferKeepsWhatFitAndClearsTheRest) {
  SModelBuffers buffers;
  ASSERT_TRUE(buffers.Resize(4, 6));  // 96 bytes: the buffer holds 5
  FillVertices(buffers, 4, 3.0f);
  IDirect3DVertexBuffer9* buffer = buffers.vertices.buffer.get();
  ASSERT_TRUE(buffers.Resize(2, 6));
  ASSERT_TRUE(buffers.Resize(5, 6));
  EXPECT_EQ(buffers.vertices.buffer.get(), buffer);
  EXPECT_EQ(buffers.vertices.count, 5u);
  EXPECT_FALSE(ZeroFrom(buffers, 0, 2));
  EXPECT_TRUE(ZeroFrom(buffers, 2, 5));
  // Past what it holds: a larger buffer with the kept vertices copied.
  FillVertices(buffers, 5, 1.0f);
  ASSERT_TRUE(buffers.Resize(40, 6));
  EXPECT_NE(buffers.vertices.buffer.get(), buffer);
  EXPECT_FALSE(ZeroFrom(buffers, 0, 5));
  EXPECT_TRUE(ZeroFrom(buffers, 5, 40));
}

TEST_F(ModelBufferRecyclingTest, ARollingStreamOfMeshedEffectsAndParticlesAllocatesNothingOnceWarm) {
  constexpr double kFrame = 1.0 / 60.0;
  int frames = 0;
  auto frame = [&] {
    // Spheres and tubes of a few sizes, each living five frames.
    SEffectModelDesc desc;
    desc.position = D3DXVECTOR3(0.0f, 0.0f, 0.5f);
    desc.scale = D3DXVECTOR3(0.3f, 0.3f, 0.3f);
    auto* model = new CEffectModel(desc, 5, 5 * kFrame);
    switch (frames++ % 3) {
      case 0: EXPECT_TRUE(model->model.CreateSphere(8, 4, 0.0f, kPi)); break;
      case 1: EXPECT_TRUE(model->model.CreateSphere(16, 8, 0.0f, kPi / 2)); break;
      default: EXPECT_TRUE(model->model.CreateCylinder(12, 1.0f, 0.5f)); break;
    }
    model->model.Shatter("smoke", 5, nullptr, nullptr, 0.1, 1.0f);
    new Sparkler();
    UpdateEffects(kFrame);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawEffects(5, kEffectAllGroups);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  };
  for (int i = 0; i < 30; ++i) frame();  // past every effect's life: as many end as start
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_GT(CVertexMgr::OfLayer(5)->SlotCount(), CVertexMgr::OfLayer(5)->FreeSlots().size());
}
