// The camp's 3D holder draws a barn's background picture over the whole window; the device-state
// guards of the camp's drawing put back what they read; a shared viewport is copied before a write.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/draw/device_state_guards.h"
#include "camp/facility/barn.h"
#include "camp/system/camp_system.h"
#include "camp/system/holder3d.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/resources/image_cache.h"
#include "platform/image/image.h"
#include "scene/node/pre_shared.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/camp/quiet_barn.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace camp = velkor::camp;


// Gives each test a headless 1280 by 720 device and a program folder of its own, from which the
// camp loads its pictures. The camp, the program folder and the image cache are shared state, so
// TearDown undoes them before the base class takes the device down.
class CampBackgroundTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    // Two tests write a bg_yard.png of their own, 300 by 200 and 64 by 64. With the cache off, a
    // picture kept from one cannot serve the other.
    SetImageCacheEnabled(false);
    ResetGameData();
  }
  void TearDown() override {
    // The camp goes first, while the device that its drawing resources belong to still exists.
    system_.reset();
    camp::current_system.reset();
    ResetGameData();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Keeps the camp alive for the whole test, because the io object gives out a 3D holder only
  // while it has an owning camp.
  std::shared_ptr<camp::system_t> system_;
  test_support::TempFolder program_;
};

TEST_F(CampBackgroundTest, BarnPictureCoversTheWindow) {
  program_.write("bmp/bg_yard.png", camp_test::SolidPng(300, 200, 0xffc02010));
  auto io = std::make_shared<camp::camp_io_t>();
  system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::QuietBarn>("bg_yard"), io);
  ASSERT_NE(io->get_has_3d(), nullptr);
  camp::camp_io_t::holder3d_t* holder = io->holder3d();
  ASSERT_TRUE(holder->has_background());
  // A second call must keep the same holder, or pointers such as the one taken above would go
  // stale.
  io->get_has_3d();
  EXPECT_EQ(io->holder3d(), holder);  // made once
  // Direct3D 9 puts pixel centres at whole numbers, so a quad over pixels 0 to 1279 runs from -0.5
  // to 1279.5. Without the half-pixel shift the texels would fall between pixels.
  EXPECT_EQ(holder->quad()[2].x, 1279.5f);
  EXPECT_EQ(holder->quad()[2].y, 719.5f);
  // The device keeps the picture at its own size: the whole texture is the picture.
  EXPECT_FLOAT_EQ(holder->quad()[2].u, 1.0f);
  EXPECT_FLOAT_EQ(holder->quad()[2].v, 1.0f);
  EXPECT_EQ(holder->quad()[0].x, -0.5f);
  EXPECT_EQ(holder->quad()[0].y, -0.5f);

  // Black shows through wherever the picture fails to reach; the four corners and the centre are
  // then sampled.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
  device_->BeginScene();
  holder->draw_background(0);
  device_->EndScene();
  for (const auto& [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 719}, {1279, 719}, {640, 360}})
    EXPECT_EQ(test_support::BackBufferPixel(device_, x, y), 0xffc02010u) << x << "," << y;
}

// The picture lies at depth 0: written to the depth buffer it hid every figure and effect the
// scene draws after it.
TEST_F(CampBackgroundTest, ThePictureHidesNothingDrawnAfterIt) {
  program_.write("bmp/bg_yard.png", camp_test::SolidPng(64, 64, 0xffc02010));
  auto io = std::make_shared<camp::camp_io_t>();
  system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::QuietBarn>("bg_yard"), io);
  ASSERT_NE(io->get_has_3d(), nullptr);
  ASSERT_TRUE(io->holder3d()->has_background());

  // The field order must match the vertex format set below: position, rhw, then diffuse colour.
  struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
  };
  const Vertex square[4] = {{99.5f, 99.5f, 0.5f, 1.0f, 0xff20c040u},
                            {199.5f, 99.5f, 0.5f, 1.0f, 0xff20c040u},
                            {199.5f, 199.5f, 0.5f, 1.0f, 0xff20c040u},
                            {99.5f, 199.5f, 0.5f, 1.0f, 0xff20c040u}};
  // Depth is cleared to 1, so the square at 0.5 passes the less-or-equal test unless the picture
  // has written its 0 there.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  device_->SetRenderState(D3DRS_ZENABLE, 1);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device_->BeginScene();
  io->holder3d()->draw_background(0);
  // Unbinds the picture, so that the square shows its own vertex colour.
  device_->SetTexture(0, nullptr);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, square, sizeof(Vertex));
  device_->EndScene();
  EXPECT_EQ(test_support::BackBufferPixel(device_, 150, 150), 0xff20c040u) << "drawn at depth 0.5 after the picture";
  // Pixel 50, 50 lies outside the square, which spans 100 to 199, so it proves that the picture
  // was drawn at all.
  EXPECT_EQ(test_support::BackBufferPixel(device_, 50, 50), 0xffc02010u);
  // Starts at 0, so a failed query cannot pass for the restored value 1.
  uint32_t z_write = 0;
  device_->GetRenderState(D3DRS_ZWRITEENABLE, &z_write);
  EXPECT_EQ(z_write, 1u) << "put back";
}

TEST_F(CampBackgroundTest, MissingPictureLeavesNoBackground) {
  auto io = std::make_shared<camp::camp_io_t>();
  system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::QuietBarn>("bg_missing"), io);
  // A missing picture does not stop the holder from being made; it just has no background to draw.
  ASSERT_NE(io->get_has_3d(), nullptr);
  EXPECT_FALSE(io->holder3d()->has_background());
  EXPECT_EQ(camp::camp_io_t().get_has_3d(), nullptr);  // no owning camp
}

TEST_F(CampBackgroundTest, GuardsPutBackWhatTheyRead) {
  D3DVIEWPORT9 viewport{10, 20, 300, 200, 0.0f, 1.0f};
  device_->SetViewport(&viewport);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0.0f, -1.0f, 0.0f};
  device_->SetLight(0, &light);
  D3DXMATRIX view;
  D3DXMatrixTranslation(&view, 1.0f, 2.0f, 3.0f);
  device_->SetTransform(D3DTS_VIEW, &view);
  {
    // Each guard reads its state when it is made and writes it back at the end of this block. They
    // must therefore come before the changes below and have names, since an unnamed guard would
    // end at once.
    camp::viewport_guard_t viewport_guard;
    camp::light_guard_t light_guard(0);
    camp::transform_guard_t view_guard(D3DTS_VIEW);
    D3DVIEWPORT9 other{0, 0, 64, 64, 0.0f, 1.0f};
    device_->SetViewport(&other);
    D3DLIGHT9 point{};
    point.Type = D3DLIGHT_POINT;
    device_->SetLight(0, &point);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
  }
  D3DVIEWPORT9 now{};
  device_->GetViewport(&now);
  EXPECT_EQ(now.X, 10u);
  EXPECT_EQ(now.Width, 300u);
  D3DLIGHT9 light_now{};
  device_->GetLight(0, &light_now);
  EXPECT_EQ(light_now.Type, D3DLIGHT_DIRECTIONAL);
  D3DXMATRIX view_now;
  device_->GetTransform(D3DTS_VIEW, &view_now);
  // _42 is the translation along y, 2 in the saved matrix and 0 in the identity set inside the
  // block.
  EXPECT_EQ(view_now._42, 2.0f);
}

TEST(CampViewportTest, WriteThroughAUniqueViewportLeavesSharedCopiesAlone) {
  std::shared_ptr<D3DVIEWPORT9> empty;
  // An empty pointer is filled with a zeroed viewport, so the returned reference is always valid
  // to write through.
  EXPECT_EQ(camp::make_viewport_unique(empty).Width, 0u);
  ASSERT_NE(empty, nullptr);

  auto shared = std::make_shared<D3DVIEWPORT9>(D3DVIEWPORT9{1, 2, 30, 40, 0.0f, 1.0f});
  std::shared_ptr<D3DVIEWPORT9> holder = shared;
  // Two owners share the viewport here, so holder gets a copy before the write. The other fields
  // come along, which is why the height is still 40 while shared keeps its width of 30.
  camp::make_viewport_unique(holder).Width = 99;
  EXPECT_EQ(shared->Width, 30u);
  EXPECT_EQ(holder->Width, 99u);
  EXPECT_EQ(holder->Height, 40u);

  // After that copy holder is the sole owner, so another write needs no new object and the address
  // must stay the same.
  D3DVIEWPORT9* own = holder.get();
  camp::make_viewport_unique(holder).Height = 7;
  EXPECT_EQ(holder.get(), own);  // the only owner writes in place
}

}  // namespace
