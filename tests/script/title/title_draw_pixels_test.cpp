// The title's quads on a headless device: an item where its rectangle says, moved by its track,
// with its drop shadow multiplying the screen, the pressed item drawn on top.
#include <gtest/gtest.h>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/recording_effect.h"
#include "script/title/title_draw.h"
#include "script/title/title_items.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

// Gives each test a 64 by 40 back buffer and an empty item list, so expected colours can be read
// at coordinates worked out by hand.
class TitlePixels : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal assertion inside CreateDevice returns only from that function. The wrapper stops
    // SetUp as well, before anything relies on the device.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 40));
    // Scale 1 and a game area equal to the back buffer make item rectangles and screen pixels the
    // same numbers.
    g_SceneScreenScale = 1.0f;
    g_SceneGameArea = {0, 0, 64, 40};
    TitleItemsState = std::make_unique<CTitleItems>();
  }
  void TearDown() override {
    // The items refer to textures made on the device, so they are dropped before the base class
    // tears down.
    TitleItemsState.reset();
    g_SceneGameArea = {0, 0, 1280, 720};
    HeadlessDeviceTest::TearDown();
  }

  D3DTexture* Solid(uint32_t colour) {
    D3DTexture* texture = nullptr;
    EXPECT_EQ(CreateTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    if (texture) texture->ColorFill(nullptr, colour);
    return texture;
  }

  // The returned reference stays valid when more items are added, because the vector holds
  // pointers and only those move. Each state's source covers the full 8 by 8 texture, so texels
  // map one to one to pixels.
  CTitleItem& Add(int32_t left, int32_t top, uint32_t colour) {
    auto item = std::make_unique<CTitleItem>();
    item->rect = {left, top, left + 8, top + 8};
    for (auto& source : item->source) source = {0, 0, 8, 8};
    item->textures[0] = Solid(colour);
    TitleItemsState->items.push_back(std::move(item));
    return *TitleItemsState->items.back();
  }

  void Draw(uint32_t background) {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    DrawTitle();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }
};

// Right and bottom edges are exclusive: a rectangle from 10 to 18 colours pixel 17 but not 18.
TEST_F(TitlePixels, AnItemCoversItsRectangleMovedByItsTrack) {
  CTitleItem& item = Add(10, 10, 0xFFFF0000);
  Draw(0xFF000000);
  EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(17, 17), 0xFFFF0000u);
  EXPECT_EQ(Pixel(18, 17), 0xFF000000u);
  EXPECT_EQ(Pixel(9, 10), 0xFF000000u);

  // Curve 1 is linear, so at 0.5 of 1.0 s the shift is 0.5 x 20 = 10 pixels. The item then covers
  // 20 to 27, and pixel 17 shows the background again.
  TitleAnimTrack move;
  move.state_mask = 1;
  move.kind = 1;
  move.curve = 1;
  move.duration = 1.0f;
  move.elapsed = 0.5f;
  move.p[0] = 20.0f;
  item.tracks.push_back(move);
  Draw(0xFF000000);
  EXPECT_EQ(Pixel(17, 12), 0xFF000000u);
  EXPECT_EQ(Pixel(20, 12), 0xFFFF0000u);
  EXPECT_EQ(Pixel(27, 17), 0xFFFF0000u);
}

// With k = 6 the shadow covers 16 to 23 on both axes. That puts (20, 17) and (17, 20) inside it,
// (20, 12) above it and (25, 17) past its right edge. On a white background the product is the
// shadow's own factor, 0x9F.
TEST_F(TitlePixels, TheShadowMultipliesTheScreenBesideAndBelow) {
  CTitleItem& item = Add(10, 10, 0xFF0000FF);
  item.look = 1;
  Draw(0xFFFFFFFF);
  EXPECT_EQ(Pixel(12, 12), 0xFF0000FFu);
  EXPECT_EQ(Pixel(20, 17), 0xFF9F9F9Fu) << "right of the item, k = 6 pixels";
  EXPECT_EQ(Pixel(17, 20), 0xFF9F9F9Fu) << "below it";
  EXPECT_EQ(Pixel(20, 12), 0xFFFFFFFFu) << "the shadow starts k pixels down";
  EXPECT_EQ(Pixel(25, 17), 0xFFFFFFFFu);
}

// The two items overlap from x = 14 to 17. By layer the green item would cover the other there, so
// blue at x = 15 proves both the raised order and the switch to image 2.
TEST_F(TitlePixels, ThePressedItemIsDrawnOnTopWithItsPressedImage) {
  CTitleItem& under = Add(10, 10, 0xFF00FF00);
  under.layer = 1;
  CTitleItem& pressed = Add(14, 10, 0xFFFF0000);
  pressed.textures[2] = Solid(0xFF0000FF);
  TitleItemsState->selected = 1;
  Draw(0xFF000000);
  EXPECT_EQ(Pixel(15, 12), 0xFF0000FFu) << "above the later layer, in its pressed look";
  EXPECT_EQ(Pixel(11, 12), 0xFF00FF00u);
}

// The order is observed from inside the draw: the effect's callback reads the back buffer while
// the scene is half finished. Layer 7 is already red and layer 8 still black, and only after the
// draw does layer 8 show blue.
TEST_F(TitlePixels, EffectLayerFiveDrawsOverItemLayerSevenAndUnderItemLayerEight) {
  effect_test::ResetEffectEngine();
  Add(10, 10, 0xFFFF0000).layer = 7;
  Add(30, 10, 0xFF0000FF).layer = 8;
  effect_test::effect_log_t log;
  auto* effect = effect_test::MakeEffect("sparks", &log, {.layer = 5, .draw_mask = 0x80000000u});
  uint32_t under = 0, over = 0;
  bool view_valid = false;
  effect->on_draw = [&] {
    under = Pixel(12, 12);
    over = Pixel(32, 12);
    view_valid = GetBillboardView().valid;
  };
  efEffect::UpdateEffects(0.0);
  Draw(0xFF000000);
  EXPECT_EQ(log.back(), "sparks drew in 5") << "every draw mask";
  EXPECT_EQ(under, 0xFFFF0000u);
  EXPECT_EQ(over, 0xFF000000u);
  EXPECT_EQ(Pixel(32, 12), 0xFF0000FFu);
  EXPECT_TRUE(view_valid);
  EXPECT_FALSE(GetBillboardView().valid) << "marked stale after the effects";
  // The effect's callback holds references to locals of this test, so the engine is emptied before
  // they go out of scope.
  effect_test::ResetEffectEngine();
}

}  // namespace
