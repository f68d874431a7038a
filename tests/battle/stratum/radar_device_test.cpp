// The radar pictures on a headless device: sizes, a draw through the mask, loss and reset.
#include <gtest/gtest.h>

#include "battle/stratum/floor_structure.h"
#include "battle/stratum/generator/floor_builders.h"
#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/resources/d3d_texture.h"
#include "tests/battle/grid_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

class RadarDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240)); }

  // The builder captures width and height by value, so it holds no reference to these parameters.
  // A floor local to a test is destroyed before the fixture's draws_ and advancers_, which it was
  // given.
  std::unique_ptr<velkor::stratum::floor_structure_t> PlainFloor(int width, int height) {
    return std::make_unique<velkor::stratum::floor_structure_t>(
        velkor::battle::seed_block_t{}, draws_, advancers_,
        [=](ROGUE::CRogueMap& map) { velkor::stratum::create_plain_floor(map, width, height); });
  }
  D3DSURFACE_DESC Desc(D3DTexture* texture) {
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->Texture2D()->GetLevelDesc(0, &desc), D3D_OK);
    return desc;
  }

  velkor::draw::container_t draws_;
  velkor::advancer::container_t advancers_;
  battle_test::GridSizeGuard guard_;
};

TEST_F(RadarDeviceTest, PicturesAreEightPixelsATileAndComeBackAfterAReset) {
  auto floor = PlainFloor(21, 15);
  velkor::stratum::radar_map_t& radar = floor->radar;
  ASSERT_NE(radar.image, nullptr);
  ASSERT_NE(radar.open, nullptr);
  EXPECT_EQ(radar.pixels, 8);
  // The plain floor adds a margin of 4 columns and 5 rows: 21 by 15 becomes 25 by 20 tiles, and at
  // 8 pixels each 200 by 160.
  EXPECT_EQ(radar.image_width, 200u);
  EXPECT_EQ(radar.image_height, 160u);
  EXPECT_EQ(Desc(radar.image).Format, D3DFMT_A4R4G4B4);
  EXPECT_EQ(radar.image->fileName.value_or(""), "RadarMap");
  EXPECT_EQ(radar.open->fileName.value_or(""), "OpenMap");

  floor->mark_around({5, 5}, 2);
  // The first call stands for the device loss, the second for the end of the reset. The order
  // matters, as the pictures must be released before they can be made again.
  RunD3DResetCallbacks(0, 0);
  EXPECT_EQ(radar.image, nullptr) << "released on loss";
  EXPECT_EQ(radar.open, nullptr);
  RunD3DResetCallbacks(1, 1);
  ASSERT_NE(radar.image, nullptr);
  ASSERT_NE(radar.open, nullptr);
  // 3 is 1 for in view plus 2 for opened. The flags live in the map's tiles, not in the textures,
  // so the mask can be painted again from them.
  EXPECT_EQ(floor->map->TileAt(5, 5).radar, 3u) << "the flags outlive the loss";
}

TEST_F(RadarDeviceTest, DrawnInTheLowerRightCornerOrTheCentre) {
  auto floor = PlainFloor(21, 15);
  floor->mark_around({12, 10}, 1);
  // k chooses the place by dividing the free space by k + 1: all of it on the left and top for 0,
  // the lower right corner, and half for 1, the centre.
  for (int k : {0, 1}) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    floor->radar.DrawRadarMap(1.0f, k);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_FLOAT_EQ(floor->radar.drawn_width, 200.0f * floor->radar.drawing_scale);
    const float left = (320.0f - floor->radar.drawn_width) / static_cast<float>(k + 1);
    const float top = (240.0f - floor->radar.drawn_height) / static_cast<float>(k + 1);
    // The tile in view shows the picture's blue floor through the white mask; outside stays black.
    const int x = static_cast<int>(left + 12.5f * 8 * floor->radar.drawing_scale);
    // The middle of tile (12, 10) is at picture pixel (100, 84) before scaling.
    const int y = static_cast<int>(top + 10.5f * 8 * floor->radar.drawing_scale);
    const std::uint32_t inside = test_support::BackBufferPixel(device_, x, y);
    EXPECT_GT(inside & 0xFF, 0x20u) << std::hex << inside << " k " << k;
    EXPECT_EQ(test_support::BackBufferPixel(device_, 1, 1) & 0xFFFFFF, 0u);
  }
  // The mask takes a second texture stage, which must be off again for later draws.
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<std::uint32_t>(D3DTOP_DISABLE));
}

}  // namespace
