// The save thumbnail on a headless device: its size, and a new render target when
// "ThumbnailMosaic" changes between two captures.
#include <gtest/gtest.h>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "script/save_thumbnail.h"
#include "script/scenario_reset.h"
#include "script/system_flags.h"
#include "tests/support/headless_device.h"

namespace {

class SaveThumbnailTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 40));
    g_SceneGameArea = {0, 2, 64, 38};
  }
  void TearDown() override {
    // The thumbnail is a device texture, so it is let go before the base class tears down, and
    // before the snapshot state is replaced.
    ReleaseSaveThumbnail();
    g_SaveSnapshot = SaveSnapshotState{};
    SystemFlagWord(kThumbnailMosaic) = 0;
    g_SceneGameArea = {0, 0, 1280, 720};
    HeadlessDeviceTest::TearDown();
  }

  // Asks the Direct3D texture itself for the size of its top level. If the call fails, the zeroed
  // description gives a width of 0 and the caller's check fails too.
  static uint32_t Width(D3DTexture* texture) {
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->Texture2D()->GetLevelDesc(0, &desc), D3D_OK);
    return desc.Width;
  }
};

TEST_F(SaveThumbnailTest, MosaicSwitchedOnBetweenTwoSavesMakesANewSmallThumbnail) {
  ASSERT_TRUE(CaptureSaveThumbnail());
  D3DTexture* first = g_SaveSnapshot.thumbnail.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Width(first), 256u);
  EXPECT_FALSE(g_SaveSnapshot.thumbnail_mosaic);

  ASSERT_TRUE(CaptureSaveThumbnail());
  EXPECT_EQ(g_SaveSnapshot.thumbnail.get(), first);  // kept while the setting stays

  SystemFlagWord(kThumbnailMosaic) = 1;
  ASSERT_TRUE(CaptureSaveThumbnail());
  // The old target may be freed by now and its address used again, so the pointer is not compared
  // with `first`. The width tells them apart: 256 before, 32 with the mosaic, an eighth.
  ASSERT_NE(g_SaveSnapshot.thumbnail, nullptr);
  EXPECT_EQ(Width(g_SaveSnapshot.thumbnail.get()), 32u);
  EXPECT_TRUE(g_SaveSnapshot.thumbnail_mosaic);
}

}  // namespace
