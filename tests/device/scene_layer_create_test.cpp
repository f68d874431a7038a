// Colour and picture layers on the screen: their quads, repeats, copies and the priority order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "platform/image/image.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Left half red, right half green.
std::string HalvesPng(uint32_t width, uint32_t height) {
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    // For a width of 16, columns 0 to 7 are red and 8 to 15 green.
    for (uint32_t x = 0; x < width; ++x) pixels[size_t{y} * width + x] = x < width / 2 ? kRed : kGreen;
  }
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng(
      {width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

class SceneLayerCreateTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 32));
    SetProgramFolder(program_.path().wstring());
    // Several tests use the same picture name, each in its own folder, so a picture cached earlier
    // must not answer for the file written now.
    ClearImageCache();
  }
  void TearDown() override {
    SceneLayerList().clear();
    // The screen scale is global and one test sets it to 2, so it is put back for the tests that
    // follow.
    g_SceneScreenScale = 1.0f;
    ClearImageCache();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  void Draw() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (LayerEntry& entry : SceneLayerList()) {
      if (!entry.layer) continue;
      // A layer may still wait for its picture to be copied from the shared texture. That has to
      // happen before Draw, or the layer would be drawn without it.
      CopyPendingLayerPicture(*entry.layer);
      EXPECT_EQ(entry.layer->Draw(true), D3D_OK);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

  test_support::TempFolder program_;
};

TEST_F(SceneLayerCreateTest, AColourLayerReplacesItsNameAndSortsByPriority) {
  ASSERT_EQ(CreateColorLayer("top", kBlue, 5, 16, 16), S_OK);
  // A null name stands for "BG", as the checks on the entry and on the layer show.
  ASSERT_EQ(CreateColorLayer(nullptr, kRed, 0, 64, 32), S_OK);
  ASSERT_EQ(CreateColorLayer("top", kGreen, 5, 8, 8), S_OK);  // replaces the blue one
  ASSERT_EQ(SceneLayerList().size(), 2u);
  // Lower priorities go to the front and are drawn first, so the background with 0 lies under
  // "top" with 5.
  SortSceneLayers();
  EXPECT_EQ(SceneLayerList().front().name, "BG");
  EXPECT_EQ(SceneLayerList().front().layer->name.value_or(""), "BG");
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(Pixel(4, 4), kGreen);
  // This pixel lay inside the blue 16 x 16 square but is outside the green 8 x 8 one. Red here
  // proves that the replaced layer is gone and not merely covered.
  EXPECT_EQ(Pixel(12, 4), kRed);
  EXPECT_EQ(Pixel(63, 31), kRed);
}

TEST_F(SceneLayerCreateTest, ARepeatedPictureIsTwiceAsWideAndShowsThePictureTwice) {
  program_.write("bmp/visual/halves.png", HalvesPng(16, 16));
  // The path is relative to bmp in the program folder, and its backslash matches the folder
  // separator of the file written above.
  ASSERT_EQ(CreateImageLayer("BG", 0, "visual\\halves.png", 0, 2.0f, 1.0f, true), S_OK);
  CLayer* layer = FindLayerPlane("bg");
  ASSERT_NE(layer, nullptr);
  // The pivot is half of the single picture, 16 / 2 = 8, not half of the doubled width. With the
  // position equal to it, the left edge falls on 0 and the repeat extends to the right up to 32.
  EXPECT_EQ(layer->pivot.x, 8.0f);
  EXPECT_EQ(layer->position.x, 8.0f);
  EXPECT_EQ(layer->repeatX, 2.0f);
  ASSERT_NO_FATAL_FAILURE(Draw());
  const uint32_t expected[] = {kRed, kGreen, kRed, kGreen, kBlack};
  // Samples the middle of each 8-pixel strip, x = 4, 12, 20, 28 and 36. The last is past the 32
  // pixels of the repeated picture and shows the background.
  for (int quarter = 0; quarter < 5; ++quarter) EXPECT_EQ(Pixel(quarter * 8 + 4, 8), expected[quarter]) << quarter;
  EXPECT_EQ(Pixel(4, 20), kBlack);
}

TEST_F(SceneLayerCreateTest, ACopySharesThePictureAndPlacementAndAMissingSourceFails) {
  program_.write("bmp/visual/halves.png", HalvesPng(16, 16));
  ASSERT_EQ(CreateImageLayer("BG", 0, "visual\\halves.png", 0, 1.0f, 1.0f, true), S_OK);
  CLayer* source = FindLayerPlane("BG");
  // Moved away from the 8 it was created with, so that the copy's 40 can only come from the source
  // layer.
  source->position.x = 40.0f;
  // A leading # names an existing layer to copy instead of a file, and case does not matter in
  // that name.
  ASSERT_EQ(CreateImageLayer("EV", 0, "#bg", 1, 1.0f, 1.0f, false), S_OK);
  CLayer* copy = FindLayerPlane("EV");
  EXPECT_EQ(copy->texture, source->texture);
  EXPECT_EQ(copy->texture->refCount, 2);
  EXPECT_EQ(copy->position.x, 40.0f);
  EXPECT_EQ(CreateImageLayer("EV", 0, "#none", 1, 1.0f, 1.0f, false), E_FAIL);
  EXPECT_EQ(FindLayerPlane("EV"), nullptr);  // cleared before the failure
  // Any failure code will do for a missing file; the exact value is not fixed here.
  EXPECT_EQ(CreateImageLayer("EV", 0, "visual\\missing.png", 1, 1.0f, 1.0f, true) < 0, true);
  // Both failed calls left no half-made "EV" entry behind, so only "BG" remains.
  EXPECT_EQ(SceneLayerList().size(), 1u);
}

// A picture from "visual" is the shared loaded texture, copied into the layer's own texture at
// its first draw; renamed, the shared one is no longer handed out for the file.
TEST_F(SceneLayerCreateTest, AVisualPictureIsCopiedIntoTheLayerAtItsFirstDraw) {
  program_.write("bmp/visual/halves.png", HalvesPng(16, 16));
  ASSERT_EQ(CreateImageLayer("BG", 0, "visual\\halves", 0, 1.0f, 1.0f, true), S_OK);  // ".png" added
  CLayer* layer = FindLayerPlane("BG");
  ASSERT_NE(layer, nullptr);
  // Until the first draw the layer holds two textures: its own, still to be filled, and the shared
  // one it will be copied from. Only the shared one carries the mark in its file name.
  ASSERT_TRUE(layer->copySource);
  EXPECT_TRUE(layer->pendingCopy);
  EXPECT_NE(layer->texture, layer->copySource.get());
  EXPECT_NE(layer->copySource->fileName.value_or("").find("(Tmp)"), std::string::npos);
  EXPECT_EQ(layer->texture->fileName.value_or("").find("(Tmp)"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_FALSE(layer->pendingCopy);
  EXPECT_EQ(Pixel(4, 8), kRed);
  EXPECT_EQ(Pixel(12, 8), kGreen);

  // Without the flag the layer loads the picture as its own texture.
  ASSERT_EQ(CreateImageLayer("EV", 0, "visual\\halves", 1, 1.0f, 1.0f, false), S_OK);
  EXPECT_FALSE(FindLayerPlane("EV")->copySource);
  // "BG" still holds the renamed shared texture, and the same file requested again must yield
  // another one.
  EXPECT_NE(FindLayerPlane("EV")->texture, layer->copySource.get());
}

TEST_F(SceneLayerCreateTest, SpriteLayersLoadOrCopyAndAMissingSourceLeavesNoEntry) {
  sprite_test::File file;
  file.textures = {{"pic\\halves.png", 0}};
  file.cells = {{0, 1, 0, 0, 16, 16, 0, 0}};
  file.animations = {{"idle", "s100 p1"}};
  program_.write("sprite/FIGURE.spr", file.Bytes());
  program_.write("sprite/pic/halves.png", HalvesPng(16, 16));
  // Set before the sprite is created, because creation takes the scale from it: scaleX is 2 below.
  g_SceneScreenScale = 2.0f;
  CSprite* sprite = CreateSpriteLayer("FIGURE", "sp");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->scaleX, 2.0f);
  EXPECT_EQ(sprite->name, "sp");
  ASSERT_EQ(SceneLayerList().size(), 1u);
  EXPECT_EQ(SceneLayerList().front().kind, 2);
  EXPECT_EQ(SceneLayerList().front().priority, 110);
  // Sprite names are looked up without regard to case, like the plane names.
  EXPECT_EQ(FindLayerSprite("SP"), sprite);

  CSprite* copy = CreateSpriteLayer("#sp", "other");
  ASSERT_NE(copy, nullptr);
  // The copy shares the loaded data with its source but gets a serial of its own, so the two
  // remain distinct sprites.
  EXPECT_EQ(copy->data, sprite->data);
  EXPECT_NE(copy->serial, sprite->serial);

  // A failed call still removes the entry with the target name: this one clears "other" and the
  // next clears "sp". The entries own their sprites, so neither pointer from above may be used
  // after these calls.
  EXPECT_EQ(CreateSpriteLayer("#missing", "other"), nullptr);
  EXPECT_EQ(CreateSpriteLayer("NOFILE", "sp"), nullptr);
  EXPECT_TRUE(SceneLayerList().empty());  // both names were cleared first
}

}  // namespace
