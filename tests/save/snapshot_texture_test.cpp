// Slot pictures through the device: a captured texture written as a picture and read back as a
// texture cut to the game's 16:9 height, its label and flag, and a picture refused for another
// slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "save/save_files.h"
#include "save/snapshot_file.h"
#include "tests/save/save_folder.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace save = velkor::save;

// Saves a solid-colour texture as a slot's picture, loads it back as a new texture and compares
// size, label and flag, then has loads refused. SetUp points the home folder at a temporary one
// and fills the resource tables before it creates the device. Each texture made or loaded is owned
// by the test body, which releases it by hand.
class SnapshotTexture : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHome(home_.path());
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    ForgetRootFolders();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  }
  void TearDown() override {
    ForgetRootFolders();
    HeadlessDeviceTest::TearDown();
  }
  // A failed creation is recorded without ending the test, because ASSERT macros cannot be used in
  // a function that returns a value. The caller therefore checks for null, and owns the reference
  // it gets.
  static D3DTexture* Texture(uint32_t width, uint32_t height) {
    D3DTexture* texture = nullptr;
    EXPECT_EQ(CreateTexture(width, height, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    if (texture) texture->ColorFill(nullptr, 0xFF204080);
    return texture;
  }

  // Members are destroyed in reverse order, so the temporary folder goes before the saved
  // environment does.
  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
};

TEST_F(SnapshotTexture, APictureRoundTripsWithItsLabelAndIsCutToSixteenByNine) {
  // 256 x 9 / 16 = 144 leaves the first picture whole, while 160 x 9 / 16 = 90 cuts the square
  // one.
  const struct {
    uint32_t width, height, shown_height;
  } cases[] = {{256, 144, 144}, {160, 160, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    D3DTexture* texture = Texture(c.width, c.height);
    ASSERT_NE(texture, nullptr);
    // The label should lose the reading after the slash, the braces and the line break. Both cases
    // write slot 3, so the second replaces the first one's file.
    ASSERT_EQ(save::SaveSnapshot(3, texture, true, "{夕暮/ゆうぐれ}の部屋\r\n"), 0);
    texture->Release();
    D3DTexture* loaded = nullptr;
    bool flag = false;
    std::string label;
    ASSERT_EQ(save::LoadSnapshot(1, 3, loaded, flag, label), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(flag);
    EXPECT_EQ(label, "夕暮の部屋");
    EXPECT_EQ(loaded->imageWidth, c.width);
    EXPECT_EQ(loaded->imageHeight, c.shown_height);
    loaded->Release();
  }

  // The same file under slot 4's name belongs to slot 3: refused.
  std::filesystem::copy_file(save_test::SaveFolderTest::Native(save::GetSaveFilePath(1, 3, L".bmp")),
                             save_test::SaveFolderTest::Native(save::GetSaveFilePath(1, 4, L".bmp")));
  D3DTexture* loaded = nullptr;
  bool flag = false;
  // Starts non-empty so that the check below proves a refused load clears it.
  std::string label = "old";
  EXPECT_EQ(save::LoadSnapshot(1, 4, loaded, flag, label), 1);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_TRUE(label.empty());
  EXPECT_EQ(save::LoadSnapshot(1, 5, loaded, flag, label), 1) << "no file";
}

TEST_F(SnapshotTexture, TheScenariosThumbnailRenderTargetIsWritten) {
  for (D3DFORMAT format : {D3DFMT_X1R5G5B5, static_cast<D3DFORMAT>(0)}) {
    SCOPED_TRACE(format);
    auto* texture = new D3DTexture();
    if (FAILED(texture->Create(256, 144, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT))) {
      // The object came from new, so it holds a reference even when Create failed. A format the
      // device refuses is skipped, not failed.
      texture->Release();
      continue;
    }
    texture->ColorFill(nullptr, 0xFF204080);
    EXPECT_EQ(save::SaveSnapshot(7, texture, false, "x"), 0);
    texture->Release();
    D3DTexture* loaded = nullptr;
    // Starts true, so a false afterwards must have come from the load.
    bool flag = true;
    std::string label;
    ASSERT_EQ(save::LoadSnapshot(1, 7, loaded, flag, label), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(loaded->imageWidth, 256u);
    loaded->Release();
  }
}

}  // namespace
