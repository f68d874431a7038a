// The title beneath a scene on a headless device: the scene's walk updates the title once, which
// captures itself into "BG" and rests; the scene's picture then shows the capture without the
// title drawing itself, and `ActiveMouse` wakes it once the scene is gone. The hover balloon
// goes when a choice calls its scene and when the title comes to rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "device/text/balloon.h"
#include "platform/image/image.h"
#include "scene/process/process.h"
#include "script/process/process_beneath.h"
#include "script/scene_draw.h"
#include "script/title/title_draw.h"
#include "script/title/title_items.h"
#include "script/title/title_popup.h"
#include "script/title/title_process.h"
#include "tests/script/script_test_host.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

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
    RemoveTitleBalloon();
    TitleBalloonTexts.clear();
    SetProgramFolder(L"");
    ReleaseTitleProcess();
    script_test::ReleaseScriptHost();  // a choice's call starts the script host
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

  // The item hovered long past the balloon time, its balloon open after one title frame.
  void OpenBalloon() {
    std::vector<uint32_t> pixels(16 * 16, kBlue);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(platform::image::EncodePng({16, 16, 64, reinterpret_cast<const uint8_t*>(pixels.data())}, false,
                                           png, error));
    program_.write("bmp/balloon.png", std::string(png.begin(), png.end()));
    SetProgramFolder(program_.path().wstring() + L"/");
    CTitleItem& item = *TitleItemsState->items[0];
    item.textures[1] = item.textures[0];
    item.textures[0]->AddRef();
    item.source[1] = item.source[0];
    item.flag_index = 0;
    TitleBalloonTexts = {"balloon text"};
    TitleItemsState->hover = 0;
    TitleItemsState->hover_time = 5.0;
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    TitleProcess->draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_NE(TitleBalloon, nullptr);
  }

  test_support::TempFolder program_;
};

TEST_F(TitleUnderScene, TheBalloonGoesWithTheChoiceThatCallsAScene) {
  ASSERT_NO_FATAL_FAILURE(OpenBalloon());
  TitleItemsState->items[0]->label = "no_such_label";
  TitleItemsState->items[0]->script = "title";
  TitleItemsState->pending = 0;
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  TitleProcess->update(1.0 / 60);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(TitleItemsState->pending, -1) << "the call was made";
  EXPECT_EQ(TitleBalloon, nullptr);
}

TEST_F(TitleUnderScene, TheBalloonGoesWhenTheTitleComesToRest) {
  ASSERT_NO_FATAL_FAILURE(OpenBalloon());
  CProcess scene("Script");
  ASSERT_TRUE(Walk());
  EXPECT_EQ(TitleProcess->active, 0);
  EXPECT_EQ(TitleBalloon, nullptr);
}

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
