// The title beneath a scene on a headless device: the scene's walk updates the title once, which
// captures itself into "BG" and rests; the scene's picture then shows the capture without the
// title drawing itself, and `ActiveMouse` wakes it once the scene is gone.
#include <gtest/gtest.h>

#include <memory>

#include "device/graphics/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "scene/process/process.h"
#include "script/process/process_beneath.h"
#include "script/scene_draw.h"
#include "script/title/title_items.h"
#include "script/title/title_process.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

class TitleUnderScene : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 40));
    g_SceneScreenScale = 1.0f;
    g_SceneGameArea = {0, 0, 64, 40};
    TitleInputLock = 0;
    TitleItemsState = std::make_unique<CTitleItems>();
    auto item = std::make_unique<CTitleItem>();
    item->rect = {10, 10, 18, 18};
    for (auto& source : item->source) source = {0, 0, 8, 8};
    D3DTexture* texture = nullptr;
    ASSERT_EQ(CreateTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    texture->ColorFill(nullptr, kRed);
    item->textures[0] = texture;
    TitleItemsState->items.push_back(std::move(item));
    ExecTitle();
    ASSERT_NE(TitleProcess, nullptr);
  }
  void TearDown() override {
    ReleaseTitleProcess();
    TitleItemsState.reset();
    SceneLayerList().clear();
    TitleInputLock = 0;
    g_SceneGameArea = {0, 0, 1280, 720};
    HeadlessDeviceTest::TearDown();
  }

  // One scene frame's walk beneath it, inside the frame's scene as the frame driver runs it.
  bool Walk() {
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    const bool ran = UpdateProcessBeneathScene(1.0 / 60);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return ran;
  }
  void DrawScene() {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    DrawSceneLayers(1.0f);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }
};

TEST_F(TitleUnderScene, TheSceneShowsTheCapturedTitleWhileTheTitleRests) {
  {
    CProcess scene("Script");
    ASSERT_TRUE(Walk());
    EXPECT_EQ(TitleProcess->active, 0);
    EXPECT_EQ(TitleProcess->visible, 0);
    ASSERT_NE(FindLayerPlane("BG"), nullptr);

    TitleDrawnThisFrame = 0;
    ASSERT_NO_FATAL_FAILURE(DrawScene());
    EXPECT_EQ(TitleDrawnThisFrame, 0) << "the resting title is not drawn again";
    EXPECT_EQ(Pixel(12, 12), kRed) << "the captured item";
    EXPECT_EQ(Pixel(40, 30), kBlack) << "the captured screen around it";

    EXPECT_FALSE(Walk()) << "later walks stop at the resting title";
  }
  ActiveMouse();
  EXPECT_EQ(TitleProcess->active, 1);
  EXPECT_EQ(TitleProcess->visible, 1);
}

}  // namespace
