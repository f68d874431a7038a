// `_patch` and `_preload_animepage` on a picture layer: the limit, the target and the names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sprite/frame_anime.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "platform/codepage/codepage.h"
#include "platform/gfx/d3dx/d3dx_image.h"
#include "platform/image/image.h"
#include "script/layer_patch_commands.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

// Makes a square picture of one 0xAARRGGBB colour. Rows are packed without padding, hence the
// stride of size * 4 bytes.
std::string SolidPng(uint32_t size, uint32_t colour) {
  std::vector<uint32_t> pixels(size_t{size} * size, colour);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng({size, size, size * 4, reinterpret_cast<const uint8_t*>(pixels.data())},
                                         false, file, error));
  return std::string(file.begin(), file.end());
}

// Kept at namespace scope so that the captureless lambda in SetUp can read it and a test can
// switch the limit between two commands.
bool g_limit = false;

class LayerPatchCommands : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure inside CreateDevice would only leave that function; the wrapper makes it end
    // SetUp as well.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
    SetProgramFolder(program_.path().wstring());
    // Pictures are cached between tests, so this goes before the layer is created, and TearDown
    // clears the cache again.
    ClearImageCache();
    g_LimitDifferenceCG = [] { return g_limit; };
    program_.write("bmp/visual/big.png", SolidPng(1024, kRed));
    program_.write("bmp/visual/dot.png", SolidPng(4, kGreen));
    program_.write("bmp/face/dot.png", SolidPng(4, kGreen));
    ASSERT_EQ(CreateImageLayer("ev", 0, "visual\\big", 1, 1.0f, 1.0f, true), S_OK);
    layer_ = FindLayerPlane("ev");
    ASSERT_NE(layer_, nullptr);
    // Cleared after creation so that a true value seen later can only come from the command under
    // test.
    layer_->pendingCopy = false;
  }
  void TearDown() override {
    // The layers go before the base class takes down the device. From here on layer_ points to
    // nothing usable.
    SceneLayerList().clear();
    g_LimitDifferenceCG = nullptr;
    g_limit = false;
    g_LastLayerName.clear();
    ClearImageCache();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The colour of the layer's shared picture at (x, y), read through an A8R8G8B8 copy (the
  // loader may keep a large picture in a smaller format).
  uint32_t SourceTexel(int x, int y) {
    ComPtr<IDirect3DSurface9> source, copy;
    EXPECT_EQ(layer_->copySource->Texture2D()->GetSurfaceLevel(0, source.put()), D3D_OK);
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(1, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr),
              D3D_OK);
    // The right and bottom edges are exclusive, so this rectangle is one texel.
    const platform::win::RECT texel{x, y, x + 1, y + 1};
    // The one-texel target in system memory can be locked for reading, and the call converts the
    // format on the way. Without a filter the colour is not mixed with its neighbours.
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(copy.get(), nullptr, nullptr, source.get(), nullptr, &texel, D3DX_FILTER_NONE, 0),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t colour = *static_cast<const uint32_t*>(locked.pBits);
    copy->UnlockRect();
    // Alpha is forced to opaque so that the result compares with kRed and kGreen whatever alpha
    // the source format keeps.
    return colour | 0xFF000000u;
  }

  test_support::TempFolder program_;
  // Not owned: the scene's layer list holds the layer.
  CLayer* layer_ = nullptr;
};

TEST_F(LayerPatchCommands, WithTheLimitOnlyCornersBelow512ArePainted) {
  g_limit = true;
  RunPatchCommand("ev", "dot", 511, 511);
  EXPECT_TRUE(layer_->pendingCopy);
  // The 4 x 4 picture put at 511 covers 511 to 514, so this green texel lies beyond the limit:
  // only the corner is tested, and the picture is not clipped.
  EXPECT_EQ(SourceTexel(512, 512), kGreen);
  layer_->pendingCopy = false;
  RunPatchCommand("ev", "dot", 512, 0);
  EXPECT_FALSE(layer_->pendingCopy);
  EXPECT_EQ(SourceTexel(513, 1), kRed);
  g_limit = false;
  // The same command that was refused above now paints, which shows that the limit alone stopped
  // it.
  RunPatchCommand("ev", "dot", 512, 0);
  EXPECT_EQ(SourceTexel(513, 1), kGreen);
  const std::filesystem::path marker =
      platform::codepage::wide_to_utf8(GetResourcePathW(0, L"LimitDifferenceCGCheck.dat"));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(LayerPatchCommands, PicturesComeFromVisualOrTheDataRootAndPreloadsCount) {
  g_LastLayerName = "ev";
  // An empty layer name means g_LastLayerName. Each kept page raises the returned number, 0 and
  // then 1; a refused picture returns 1 again, and an unknown layer gives -1.
  EXPECT_EQ(RunPreloadAnimePageCommand("", "..\\face\\dot", 0, 0), 0);
  EXPECT_EQ(RunPreloadAnimePageCommand("", "dot", 8, 0), 1);
  EXPECT_EQ(RunPreloadAnimePageCommand("", "..\\..\\dot", 8, 0), 1);  // refused: nothing kept
  EXPECT_EQ(RunPreloadAnimePageCommand("none", "dot", 0, 0), -1);
  RunApplyAnimePageCommand(1, "");
  EXPECT_TRUE(layer_->pendingCopy);
  // Page 1 was preloaded at (8, 0) and covers x 8 to 11, so (9, 1) is green. Page 0 at the origin
  // was not applied, which leaves (1, 1) red.
  EXPECT_EQ(SourceTexel(9, 1), kGreen);
  EXPECT_EQ(SourceTexel(1, 1), kRed);
}

}  // namespace
