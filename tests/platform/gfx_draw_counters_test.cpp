// The device's draw counters: draws, clears, texture, program and state changes are counted only
// while a record is installed, a texture counts as changed only when a stage samples another one
// than the last draw did, and a draw that changes nothing adds no state change.
#include "platform/gfx/device/draw_counters.h"
#include "tests/platform/gfx_pipeline_fixture.h"

namespace {

using namespace gfx_pipeline;
using platform::gfx::DrawCounters;

// Checks what the device adds to a counter record while one is installed, and that it adds nothing
// once the record is removed. The fixture makes a device and two one-pixel textures, and its quad
// helper sets texture and vertex format before drawing, so a test changes one thing between draws
// and compares totals. Records are locals of the test body: they are installed by address and must
// be removed before they go out of scope.
class GfxDrawCounters : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // A fatal assertion inside a helper returns from the helper alone; this wrapper makes SetUp
    // stop too.
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
    for (ComPtr<IDirect3DTexture9>* texture : {&first_, &second_}) {
      ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture->put(), nullptr), D3D_OK);
    }
  }
  void TearDown() override {
    // Covers a test that ended early with its record still installed, before the device is torn
    // down.
    platform::gfx::CountDrawsInto(nullptr);
    PipelineTest::TearDown();
  }

  // Covers pixels 0 to 3 both ways; the half-pixel shift puts the edges on pixel borders. The
  // texture and format are set again even when unchanged, so repeated calls also show that
  // redundant sets are not counted.
  void Quad(IDirect3DTexture9* texture) {
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {3.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                                  {-0.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1},
                                  {3.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  }

  ComPtr<IDirect3DTexture9> first_;
  ComPtr<IDirect3DTexture9> second_;
};

TEST_F(GfxDrawCounters, CountDrawsTextureAndStateChangesOnlyWhileInstalled) {
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Quad(first_.get());  // uncounted: the first texture and state are in place before counting

  DrawCounters counters;
  platform::gfx::CountDrawsInto(&counters);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // Copied after the clear, so state changes the clear itself may have counted stay out of the
  // next comparison.
  const DrawCounters afterClear = counters;
  Quad(first_.get());
  EXPECT_EQ(counters.stateChanges, afterClear.stateChanges + 1) << "only the clear's scissor and masks come back";
  const uint64_t statesBefore = counters.stateChanges;
  Quad(first_.get());
  EXPECT_EQ(counters.stateChanges, statesBefore) << "a draw like the last changes no state";
  Quad(second_.get());
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  Quad(second_.get());
  // Two draws lie behind this single change: the switch to the second texture adds none, blending
  // adds one.
  EXPECT_EQ(counters.stateChanges, statesBefore + 1) << "blending turned on";
  Quad(first_.get());
  EXPECT_EQ(counters.draws, 5u);
  EXPECT_EQ(counters.clears, 1u);
  // The first counted draw adds one although the uncounted draw used the same texture. The
  // sequence first, first, second, second, first then gives 1 + 1 + 1.
  EXPECT_EQ(counters.textureChanges, 3u) << "the first counted draw's, to the second texture and back";
  EXPECT_GT(counters.deviceNanoseconds, 0u);
  EXPECT_GT(counters.deviceThreadNanoseconds, 0u);

  platform::gfx::CountDrawsInto(nullptr);
  const DrawCounters stopped = counters;
  Quad(second_.get());
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  ASSERT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  EXPECT_EQ(counters.draws, stopped.draws);
  EXPECT_EQ(counters.textureChanges, stopped.textureChanges);
  EXPECT_EQ(counters.deviceNanoseconds, stopped.deviceNanoseconds);
  // The one present came after the record was removed, so its time stays zero.
  EXPECT_EQ(counters.presentNanoseconds, 0u);
}

TEST_F(GfxDrawCounters, WithoutTheThreadClockOnlyTheWallTimeInsideTheDeviceIsCounted) {
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawCounters counters;
  // Set before the record is installed, so the clear and both draws run with the thread clock off.
  counters.readThreadClock = false;
  platform::gfx::CountDrawsInto(&counters);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  Quad(first_.get());
  Quad(second_.get());
  platform::gfx::CountDrawsInto(nullptr);
  ASSERT_EQ(device_->EndScene(), D3D_OK);

  EXPECT_EQ(counters.draws, 2u);
  EXPECT_EQ(counters.clears, 1u);
  EXPECT_GT(counters.deviceNanoseconds, 0u);
  EXPECT_EQ(counters.deviceThreadNanoseconds, 0u);
  EXPECT_EQ(counters.threadClockScopes, 0u);
}

}  // namespace
