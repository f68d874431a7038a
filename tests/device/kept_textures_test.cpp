// Textures kept loaded after their last user: found again by name on the same device, let go on
// a new device generation and at teardown, and bounded by count and bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/graphics/resources/kept_textures.h"
#include "platform/gfx/device/device_generation.h"
#include "platform/image/image.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// Encodes an opaque grey image in memory. A failed encode is reported but does not stop the test,
// so the caller still gets whatever bytes were written.
std::string SolidPng(uint32_t width, uint32_t height) {
  std::vector<uint32_t> pixels(size_t{width} * height, 0xFF808080);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng(
      {width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file,
      error))
      << error;
  return std::string(file.begin(), file.end());
}

class KeptTexturesTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // An ASSERT inside a helper only leaves that helper; this wrapper makes a failed device
    // creation end SetUp as well.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    SetProgramFolder(program_.path().wstring());
    ClearKeptTextures();
    ClearImageCache();
    // With the image cache off, a texture found again can only come from the kept references, not
    // from image data cached elsewhere.
    SetImageCacheEnabled(false);
    // With both at 1 a texture's byte count is simply width x height x 4, which the size checks
    // rely on.
    g_TextureReduce = 1;
    g_TextureMipLevels = 1;
  }
  void TearDown() override {
    // Kept textures belong to the device, so they go before the base class takes it down.
    ClearKeptTextures();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // One reference to the file's texture, null (with a failure) when it does not load.
  D3DTexture* Load(const std::string& path) {
    D3DTexture* texture = nullptr;
    EXPECT_EQ(LoadTexture(path.c_str(), 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK)
        << path;
    return texture;
  }
  // Looks up by name without adding a reference, so calling it does not disturb the counts under
  // test.
  D3DTexture* Find(const std::string& path) {
    return D3DTexture::Find(path.c_str(), true, D3DFMT_UNKNOWN);
  }

  test_support::TempFolder program_;
};

TEST_F(KeptTexturesTest, LastUserLettingGoKeepsTheTextureForTheNextLoadOnTheSameDevice) {
  program_.write("fx/a.png", SolidPng(8, 8));
  D3DTexture* first = Load("fx\\a.png");
  ASSERT_NE(first, nullptr);
  // The caller's reference passes to the kept list instead of being dropped, which is why the
  // count stays at 1.
  ReleaseKeepingTexture(first);
  EXPECT_EQ(KeptTextureCount(), 1u);
  EXPECT_EQ(KeptTextureBytes(), 8u * 8u * 4u);
  ASSERT_EQ(Find("fx\\a.png"), first) << "the kept reference keeps it in the name index";
  EXPECT_EQ(first->refCount, 1);

  D3DTexture* again = Load("fx\\a.png");
  EXPECT_EQ(again, first) << "found, not decoded a second time";
  // One reference belongs to the kept list and one to the new user.
  EXPECT_EQ(first->refCount, 2);
  ReleaseKeepingTexture(again);
  EXPECT_EQ(KeptTextureCount(), 1u) << "a texture already kept is not kept twice";
  EXPECT_EQ(first->refCount, 1);
}

TEST_F(KeptTexturesTest, OnlyTheLastReferenceToAFindableTextureIsKept) {
  program_.write("fx/a.png", SolidPng(8, 8));
  D3DTexture* shared = Load("fx\\a.png");
  D3DTexture* second = Load("fx\\a.png");
  ASSERT_EQ(shared, second);
  ReleaseKeepingTexture(second);
  EXPECT_EQ(KeptTextureCount(), 0u) << "another user still holds it";
  EXPECT_EQ(shared->refCount, 1);
  // An ordinary release keeps nothing, so the texture goes away here; the empty set checked below
  // depends on it.
  D3DTexture::ReleaseSlot(&shared);

  // A blank texture is private: no lookup could find it again, so keeping it would only waste it.
  D3DTexture* blank = nullptr;
  ASSERT_EQ(CreateTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blank), S_OK);
  ReleaseKeepingTexture(blank);
  EXPECT_EQ(KeptTextureCount(), 0u);
  EXPECT_TRUE(D3DTextureSet().empty());
  ReleaseKeepingTexture(nullptr);
  EXPECT_EQ(KeptTextureCount(), 0u);
}

TEST_F(KeptTexturesTest, NewDeviceGenerationLetsGoOfWhatWasKeptForTheOldOne) {
  program_.write("fx/a.png", SolidPng(8, 8));
  ReleaseKeepingTexture(Load("fx\\a.png"));
  ASSERT_EQ(KeptTextureCount(), 1u);
  ForgetKeptTexturesOfOldDevices();
  EXPECT_EQ(KeptTextureCount(), 1u) << "same generation: kept";

  // Only the generation number moves; the device itself stays, so what is let go is due to the
  // number alone.
  platform::gfx::AdvanceDeviceGeneration();
  ForgetKeptTexturesOfOldDevices();
  EXPECT_EQ(KeptTextureCount(), 0u);
  EXPECT_EQ(KeptTextureBytes(), 0u);
  EXPECT_EQ(Find("fx\\a.png"), nullptr) << "the kept reference was the last one";
  EXPECT_TRUE(D3DTextureSet().empty());

  // Keeping on the old generation's behalf also notices the move.
  ReleaseKeepingTexture(Load("fx\\a.png"));
  platform::gfx::AdvanceDeviceGeneration();
  program_.write("fx/b.png", SolidPng(8, 8));
  // Keeping b first drops a, which belongs to the earlier generation, so the count is 1 and not 2.
  ReleaseKeepingTexture(Load("fx\\b.png"));
  EXPECT_EQ(KeptTextureCount(), 1u);
  EXPECT_EQ(Find("fx\\a.png"), nullptr);
}

TEST_F(KeptTexturesTest, TeardownLetsGoOfKeptTexturesBeforeDestroyingEveryTexture) {
  program_.write("fx/a.png", SolidPng(8, 8));
  ReleaseKeepingTexture(Load("fx\\a.png"));
  ASSERT_EQ(KeptTextureCount(), 1u);
  DestroyD3DApplication(g_D3DApplication);
  // The application is gone, so the global must not reach the fixture's TearDown still pointing at
  // it.
  g_D3DApplication = nullptr;
  EXPECT_EQ(KeptTextureCount(), 0u) << "a kept pointer would dangle once teardown destroys it";
  EXPECT_TRUE(D3DTextureSet().empty());
}

TEST_F(KeptTexturesTest, OldestGoFirstOnceTheCountOrTheBytesWouldBeExceeded) {
  const std::string small = SolidPng(4, 4);
  // Loads one more than the limit, s0 up to and including s[limit], so exactly one has to leave.
  for (size_t i = 0; i <= kKeptTextureLimit; ++i) {
    const std::string name = "fx\\s" + std::to_string(i) + ".png";
    program_.write("fx/s" + std::to_string(i) + ".png", small);
    ReleaseKeepingTexture(Load(name));
  }
  EXPECT_EQ(KeptTextureCount(), kKeptTextureLimit);
  EXPECT_EQ(Find("fx\\s0.png"), nullptr) << "the oldest made room";
  EXPECT_NE(Find("fx\\s1.png"), nullptr);
  EXPECT_NE(Find("fx\\s" + std::to_string(kKeptTextureLimit) + ".png"), nullptr);

  // 2048 x 1024 at four bytes is 8 MiB: four fill the byte bound, a fifth pushes out the
  // oldest textures until it fits.
  ClearKeptTextures();
  const std::string big = SolidPng(2048, 1024);
  // The small texture goes in first, as the oldest. Its 64 bytes no longer fit beside four big
  // ones, so the fourth big texture pushes it out and the fifth pushes out big0, leaving big1 to
  // big4.
  ReleaseKeepingTexture(Load("fx\\s0.png"));
  for (int i = 0; i < 5; ++i) {
    program_.write("fx/big" + std::to_string(i) + ".png", big);
    ReleaseKeepingTexture(Load("fx\\big" + std::to_string(i) + ".png"));
  }
  EXPECT_LE(KeptTextureBytes(), kKeptTextureByteLimit);
  EXPECT_EQ(KeptTextureCount(), 4u);
  EXPECT_EQ(Find("fx\\s0.png"), nullptr);
  EXPECT_EQ(Find("fx\\big0.png"), nullptr);
  EXPECT_NE(Find("fx\\big1.png"), nullptr);
  EXPECT_NE(Find("fx\\big4.png"), nullptr);
}

}  // namespace
