// File textures: loaded once with the asked mip levels (one while mipmapping is off), retried
// after a failure, released with their holder, and bound to a texture stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "platform/image/image.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace velkor::graphic;

// Makes an opaque square picture. The row pitch is size * 4, as each pixel is one 32-bit value
// with no padding after a row.
std::string GreyPng(uint32_t size) {
  std::vector<uint32_t> pixels(size_t{size} * size, 0xFF808080);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng(
      {size, size, size * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

class GraphicTextureTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    // With the cache off, a picture kept from an earlier load cannot stand in for the file on
    // disk.
    SetImageCacheEnabled(false);
    g_TextureMipLevels = 1;
  }
  void TearDown() override {
    set_settings_links({});
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    // The base class comes last, so the settings and the cache are already reset when it does its
    // own cleanup.
    HeadlessDeviceTest::TearDown();
  }

  void SetMipmap(bool on) {
    settings_links_t links;
    // The flag is captured by value, because the settings call this function long after SetMipmap
    // has returned.
    links.mipmap = [on] { return on; };
    set_settings_links(links);
  }

  test_support::TempFolder program_;
};

}  // namespace

TEST_F(GraphicTextureTest, LoadsOnceWithItsMipLevelsAndPutsTheGlobalCountBack) {
  program_.write("t.png", GreyPng(16));
  SetMipmap(true);
  g_TextureMipLevels = 1;
  {
    // A full chain for 16 x 16 would have five levels (16, 8, 4, 2, 1), so the three found below
    // come from the argument.
    file_texture_t texture("t.png", 3);
    D3DTexture* loaded = texture.get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(texture.get(), loaded);
    // Two calls of get() still leave one reference: the holder owns it, and callers borrow the
    // pointer.
    EXPECT_EQ(loaded->refCount, 1);
    EXPECT_EQ(loaded->texture->GetLevelCount(), 3u);
    // The load may change the global level count for its own use but has to put the earlier 1
    // back.
    EXPECT_EQ(g_TextureMipLevels, 1u);
    EXPECT_EQ(D3DTextureSet().size(), 1u);
  }
  EXPECT_TRUE(D3DTextureSet().empty());  // the holder's reference went with it

  SetMipmap(false);
  // The same request for three levels now gives one, since the mipmap setting overrides it.
  file_texture_t single("t.png", 3);
  ASSERT_NE(single.get(), nullptr);
  EXPECT_EQ(single.get()->texture->GetLevelCount(), 1u);
}

TEST_F(GraphicTextureTest, PrepareTriesAgainUntilTheTextureExists) {
  auto texture = std::make_shared<file_texture_t>("late.png", 1);
  // Keeps whatever the failed load prints out of the test output.
  testing::internal::CaptureStderr();
  texture->prepare();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(texture->ready());
  EXPECT_EQ(texture->device_texture(), nullptr);

  program_.write("late.png", GreyPng(4));
  // The first failure must not be remembered: the same object tries again now that the file
  // exists.
  texture->prepare();
  ASSERT_TRUE(texture->ready());
  EXPECT_EQ(texture->device_texture(), texture->get()->texture.get());

  const texture_stage_t stage(1);
  stage.bind(texture);
  ComPtr<IDirect3DBaseTexture9> bound;
  ASSERT_EQ(device_->GetTexture(1, bound.put()), D3D_OK);
  EXPECT_EQ(bound.get(), texture->device_texture());
  // Binding null empties the stage, so the texture does not stay bound.
  stage.bind(nullptr);
  ASSERT_EQ(device_->GetTexture(1, bound.put()), D3D_OK);
  EXPECT_EQ(bound.get(), nullptr);
}
