// The textures the bolts and sparks take from the sample archive: a volt's own on first use
// ("thunder_10" on layer 6, else "thunder_00"), a run's by name, and a warm thunder ball's
// "thunder_04" bolts and orange "ball_02" sparks.
#include <gtest/gtest.h>

#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_list.h"
#include "effect/lightning/lightning_run.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/resources/effect_texture.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace efEffect;

// Compares the textures that bolts and sparks hold with ones loaded by name from the extracted
// sample archive. The comparison is by pointer and works because loading a name again yields the
// same cached texture. Each texture loaded by Named stays in named_ until TearDown, which resets
// the effects first, then releases these references, and shuts the device down last.
class BoltTexture : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    effect_test::ResetEffectEngine();
    // A fatal failure inside a helper returns from that helper alone, so the wrapper is needed to
    // stop SetUp here as well.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    for (D3DTexture*& texture : named_) D3DTexture::ReleaseSlot(&texture);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The cached texture of an effect image.
  const D3DTexture* Named(const char* name) {
    D3DTexture* texture = nullptr;
    EXPECT_TRUE(LoadEffectTexture(&texture, name)) << name;
    named_.push_back(texture);
    return texture;
  }

  test_support::TempFolder folder_;
  std::vector<D3DTexture*> named_;
};

TEST_F(BoltTexture, AVoltLoadsItsTextureByLayerOnItsFirstUpdate) {
  auto* plain = new CLightningVolt({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 1.0f, 0.0f, 0, 1.0);
  auto* premultiplied = new CLightningVolt({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 1.0f, 0.0f, 0, 1.0);
  // The layer is changed while the volt is off the list, then it registers again under layer 6.
  premultiplied->Unregister();
  premultiplied->layer = 6;
  premultiplied->Register(kRegisterInsert);
  EXPECT_EQ(plain->texture, nullptr);
  // A step of zero is enough, since the load depends on the first update and not on elapsed time.
  // The run further down has its texture straight from the constructor.
  plain->Update(0.0);
  premultiplied->Update(0.0);
  EXPECT_EQ(plain->texture, Named("thunder_00"));
  EXPECT_EQ(premultiplied->texture, Named("thunder_10"));
  auto* run = new CLightningRun("thunder_04", {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 1.0f, 0.0f, 0, 1.0, 0.2f);
  EXPECT_EQ(run->texture, Named("thunder_04"));
}

TEST_F(BoltTexture, AWarmBallThrowsThunder04BoltsAndOrangeSparks) {
  CThunderBall* ball = CThunderBall::Create({0, 0, 0}, 18.0f, 1.0f, false, 1.0);
  ball->elapsed = 0.016;
  EXPECT_TRUE(ball->Update(0.016));
  CLightningVolt* volt = nullptr;
  for (size_t i = 0; i < EffectSlotCount(); ++i) {
    // The cast yields null for other effects, and the last volt found wins; one volt is enough for
    // the check.
    if (auto* found = dynamic_cast<CLightningVolt*>(EffectSlot(i))) volt = found;
  }
  ASSERT_NE(volt, nullptr);
  volt->Update(0.0);
  EXPECT_EQ(volt->texture, Named("thunder_04")) << "the ball's texture is kept over the volt's own";
  CVertexMgr* sparks = CVertexMgr::OfLayer(5);
  ASSERT_NE(sparks, nullptr);
  // This must hold before the loop indexes slots 0 and 1.
  ASSERT_EQ(sparks->SlotCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sparks->Slot(i)->color, 0xFFC86432u);
    EXPECT_EQ(sparks->Slot(i)->texture, Named("ball_02"));
  }
}

}  // namespace
