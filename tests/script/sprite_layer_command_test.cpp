// `_sprite`: sprite layers placed by fractions of the game area, with generated names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/graphics/resources/image_cache.h"
#include "device/sprite/scene_layers.h"
#include "platform/image/image.h"
#include "script/sprite_layer_command.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// Gives the command a small sprite to load: one 8 by 8 cell, an animation named idle and a blank
// image for the texture.
class SpriteLayerCommand : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
    SetProgramFolder(program_.path().wstring());
    sprite_test::File file;
    file.textures = {{"pic\\dot.png", 0}};
    file.cells = {{0, 1, 0, 0, 8, 8, 0, 0}};
    file.animations = {{"idle", "s100 p1"}};
    // The test asks for "figure", so the file has to be found without regard to case.
    program_.write("sprite/FIGURE.spr", file.Bytes());
    const uint32_t pixels[64] = {};
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(platform::image::EncodePng({8, 8, 32, reinterpret_cast<const uint8_t*>(pixels)}, false, png, error));
    program_.write("sprite/pic/dot.png", std::string(png.begin(), png.end()));
  }
  void TearDown() override {
    // The layers, the name counter and the screen placement are globals, so they are put back for
    // the next test; a counter at 0 makes the first generated name sp0000. The layers go before
    // the base class takes the device down.
    SceneLayerList().clear();
    g_SpriteNameCounter = 0;
    g_LastLayerName.clear();
    g_SceneScreenScale = 1.0f;
    g_SceneScreenOffsetX = g_SceneScreenOffsetY = 0.0f;
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }
  test_support::TempFolder program_;
};

TEST_F(SpriteLayerCommand, PlacesTheSpriteOnTheGameAreaAndStartsItsAnimation) {
  g_SceneScreenScale = 0.5f;
  g_SceneScreenOffsetX = 10.0f;
  g_SceneScreenOffsetY = 4.0f;
  // The empty name asks for a generated one. These inputs are exact in binary, so the float
  // positions can be compared with EXPECT_EQ.
  RunSpriteCommand({"figure", "", 0.5, 0.25, "idle", true});
  CSprite* sprite = FindLayerSprite("sp0000");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->x, 330.0f);  // 0.5 x 1280 x 0.5 + 10
  EXPECT_EQ(sprite->y, 94.0f);   // 0.25 x 720 x 0.5 + 4
  EXPECT_EQ(sprite->animationName, "idle");
  // The value is 8 + 16: the same command without looping leaves 8 below.
  EXPECT_EQ(sprite->flags, 24u);  // playing and looping
  RunSpriteCommand({"figure", "", 0.0, 0.0, "idle", false});
  ASSERT_NE(FindLayerSprite("sp0001"), nullptr);
  EXPECT_EQ(FindLayerSprite("sp0001")->flags, 8u);
  EXPECT_EQ(g_LastLayerName, "sp0001");
  RunSpriteCommand({"missing", "named", 0.0, 0.0, "", false});
  EXPECT_EQ(FindLayerSprite("named"), nullptr);
  EXPECT_EQ(g_LastLayerName, "named");  // named all the same
}

}  // namespace
