// Cut-in pictures drawn on a headless device at 1280 x 720 and 1920 x 1080: a still picture's
// size and place at the screen scale, the trail copies' alphas, mirroring, picture 10's white
// flash pass, and an alpha of 0 that draws nothing at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "device/graphics/drawing/graphic_settings.h"
#include "effect/billboard/plane_2d.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_update.h"
#include "effect/library/library_arms.h"
#include "effect/library/cut_in/cut_in.h"
#include "effect/resources/billboard_view.h"
#include "platform/image/image.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace efEffect;

constexpr uint32_t kBlack = 0xFF000000;

// A 64 x 128 opaque picture: the left half `left`, the right half `right` (RGB).
std::string TestPicture(uint32_t left, uint32_t right) {
  constexpr uint32_t kWidth = 64, kHeight = 128;
  std::vector<uint8_t> pixels(kWidth * kHeight * 4);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t rgb = x < kWidth / 2 ? left : right;
      uint8_t* at = &pixels[(y * kWidth + x) * 4];
      at[0] = static_cast<uint8_t>(rgb);
      at[1] = static_cast<uint8_t>(rgb >> 8);
      at[2] = static_cast<uint8_t>(rgb >> 16);
      at[3] = 0xFF;
    }
  }
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng({kWidth, kHeight, kWidth * 4, pixels.data()}, true, png, error)) << error;
  return std::string(png.begin(), png.end());
}

class FxCutInDevice : public test_support::HeadlessDeviceTest {
 protected:
  void TearDown() override {
    effect_test::ResetEffectEngine();
    velkor::graphic::set_settings_links({});
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // A device of the size, the screen scale the shell would take from it, and the pictures.
  void Open(int width, int height) {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(width, height));
    const double scale = std::min(width / 1280.0, height / 720.0);
    velkor::graphic::set_settings_links({[scale] { return scale; }, {}, nullptr});
    g_D3DApplication->viewport = {0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    // The camera target's depth 5 lands at 0.5.
    D3DXMatrixIdentity(&g_D3DApplication->view);
    D3DXMatrixScaling(&g_D3DApplication->projection, 0.1f, 0.1f, 0.1f);
    effect_test::ResetEffectEngine();
    GetBillboardView().Update();
    folder_.write("bmp/effect/cut007.png", TestPicture(0xFF0000, 0x0000FF));
    folder_.write("bmp/effect/cut008.png", TestPicture(0xFFFFFF, 0xFFFFFF));
    folder_.write("bmp/effect/cut010.png", TestPicture(0x404040, 0x404040));
    SetProgramFolder(folder_.path().wstring());
    width_ = width;
  }

  // Draws the cut-in over black as the late pass would, with the battle frame's stage 0 alpha.
  std::vector<uint32_t> DrawAlone(CCutIn& cut) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    const float depth = g_Depth2D;
    EXPECT_TRUE(cut.Draw());
    EXPECT_EQ(g_Depth2D, depth);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return test_support::OpaqueBackBufferPixels(device_);
  }

  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }

  static std::unique_ptr<CCutIn> Still(int picture, float size, bool mirrored, float alpha = 1.0f) {
    auto cut = std::make_unique<CCutIn>(picture, -1, 0, alpha, D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                        D3DXVECTOR2(size, size), mirrored, false);
    cut->Unregister();
    return cut;
  }

  // The picture covers exactly the pixels from (left, top) to before (right, bottom).
  void ExpectWhiteBox(const std::unique_ptr<CCutIn>& cut, int left, int top, int right, int bottom) {
    ASSERT_NE(cut->first_picture, nullptr);
    const std::vector<uint32_t> pixels = DrawAlone(*cut);
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    EXPECT_EQ(At(pixels, left, midY), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, left - 1, midY), kBlack);
    EXPECT_EQ(At(pixels, right - 1, midY), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, right, midY), kBlack);
    EXPECT_EQ(At(pixels, midX, top), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, midX, top - 1), kBlack);
    EXPECT_EQ(At(pixels, midX, bottom - 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, midX, bottom), kBlack);
  }

  test_support::TempFolder folder_;
  int width_ = 0;
};

// At size 0.5 a picture is 512 design pixels high and 256 wide (its aspect 1:2).
TEST_F(FxCutInDevice, AStillPictureIs1024DesignPixelsHighAtSizeOneCentred) {
  ASSERT_NO_FATAL_FAILURE(Open(1280, 720));
  ExpectWhiteBox(Still(8, 0.5f, false), 512, 104, 768, 616);
}

TEST_F(FxCutInDevice, AtFullHighDefinitionTheScreenScaleMakesItHalfAgainAsLarge) {
  ASSERT_NO_FATAL_FAILURE(Open(1920, 1080));
  ExpectWhiteBox(Still(8, 0.5f, false), 768, 156, 1152, 924);
}

TEST_F(FxCutInDevice, TrailCopiesFadeByAgeAndAllButTheNewestByFourTenths) {
  ASSERT_NO_FATAL_FAILURE(Open(1280, 720));
  const std::unique_ptr<CCutIn> cut = Still(8, 0.05f, false);
  // Ten copies side by side, 60 pixels apart, each 25 wide.
  for (int i = 0; i < 10; ++i) cut->first_trail_pos[i] = D3DXVECTOR3(-300.0f + 60.0f * i, 0.0f, 0.0f);
  const std::vector<uint32_t> pixels = DrawAlone(*cut);
  const struct {
    int slot;
    uint32_t grey;
  } rows[] = {{0, 255}, {1, 91}, {5, 51}, {9, 10}};
  for (const auto& row : rows) {
    const uint32_t pixel = At(pixels, 640 - 300 + 60 * row.slot, 360);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), static_cast<int>(row.grey), 1) << row.slot;
    EXPECT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF) << row.slot;
  }
  EXPECT_EQ(At(pixels, 640 - 300 + 30, 360), kBlack);
}

TEST_F(FxCutInDevice, AMirroredPictureShowsItsRightHalfOnTheLeftInTheSamePlace) {
  ASSERT_NO_FATAL_FAILURE(Open(1280, 720));
  const std::unique_ptr<CCutIn> plain = Still(7, 0.5f, false);
  const std::vector<uint32_t> straight = DrawAlone(*plain);
  EXPECT_EQ(At(straight, 540, 360), 0xFFFF0000u);
  EXPECT_EQ(At(straight, 740, 360), 0xFF0000FFu);
  const std::unique_ptr<CCutIn> mirrored = Still(7, 0.5f, true);
  const std::vector<uint32_t> flipped = DrawAlone(*mirrored);
  EXPECT_EQ(At(flipped, 540, 360), 0xFF0000FFu);
  EXPECT_EQ(At(flipped, 740, 360), 0xFFFF0000u);
  EXPECT_EQ(At(flipped, 512, 360), 0xFF0000FFu);
  EXPECT_EQ(At(flipped, 511, 360), kBlack);
  EXPECT_EQ(At(flipped, 767, 360), 0xFFFF0000u);
  EXPECT_EQ(At(flipped, 768, 360), kBlack);
}

TEST_F(FxCutInDevice, PictureTenFlashesWhiteOnItsWayOut) {
  ASSERT_NO_FATAL_FAILURE(Open(1280, 720));
  auto cut = std::make_unique<CCutIn>(10, -1, 0, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR2(3.0f, 3.0f),
                                      false, false);
  cut->Unregister();
  for (auto& plane : cut->band_planes) plane.reset();
  // Halfway out (flash 0.5): the newest copy spans x -348 to 164 and y 131 down past the screen.
  cut->elapsed = 1.0;
  ASSERT_TRUE(cut->Update(0.0));
  EXPECT_FLOAT_EQ(cut->flash, 0.5f);
  const uint32_t flashed = At(DrawAlone(*cut), 80, 400);
  cut->flash = 0.0f;
  const uint32_t plain = At(DrawAlone(*cut), 80, 400);
  EXPECT_EQ(plain, 0xFF404040u);
  // Picture 0x40 plus four times it at grey 127: 0x40 + 0x7F.
  EXPECT_NEAR(static_cast<int>(flashed & 0xFF), 0x40 + 0x7F, 2);
  EXPECT_EQ(flashed & 0xFF, (flashed >> 8) & 0xFF);
  EXPECT_EQ(At(DrawAlone(*cut), 200, 400), kBlack);
}

TEST_F(FxCutInDevice, AlphaZeroDrawsNeitherThePictureNorTheBands) {
  ASSERT_NO_FATAL_FAILURE(Open(1280, 720));
  auto cut = std::make_unique<CCutIn>(10, -1, 0, 0.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR2(1.0f, 1.0f),
                                      false, false);
  cut->Unregister();
  cut->elapsed = 0.5;
  ASSERT_TRUE(cut->Update(0.5));
  ASSERT_NE(cut->band_planes[0], nullptr);
  const std::vector<uint32_t> pixels = DrawAlone(*cut);
  for (const uint32_t pixel : pixels) ASSERT_EQ(pixel, kBlack);
}

}  // namespace

namespace {

// The fly-through of id 557 started and run to its end, as a battle starts one skill after
// another.
void FlyThroughToItsEnd(const CEffectArmTable& arms) {
  SEffectRequest request;
  request.id = 557;
  request.scale = 1.0f;
  DispatchEffect(&request, arms);
  for (int frame = 0; frame < 150; ++frame) UpdateEffects(1.0 / 60.0);
}

TEST_F(FxCutInDevice, ACutInStartedAgainTakesItsStorageFromTheEffectPools) {
  ASSERT_NO_FATAL_FAILURE(Open(1280, 720));
  folder_.write("bmp/effect/cutin.png", TestPicture(0xFFFFFF, 0xFFFFFF));
  folder_.write("bmp/effect/effect06.png", TestPicture(0xFFFFFF, 0xFFFFFF));
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  FlyThroughToItsEnd(arms);
  FlyThroughToItsEnd(arms);
  const test_support::AllocationCount allocations;
  FlyThroughToItsEnd(arms);
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_TRUE(effect_census::ListedEffects<CCutIn>().empty());
}

}  // namespace
