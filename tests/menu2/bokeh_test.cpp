// The blurred backdrop: the shared texture's size, the copies' colours, the area it darkens and
// a new texture after a device reset.
#include <gtest/gtest.h>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/resources/d3d_texture.h"
#include "menu2/bokeh.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace menu2 {
namespace {

// Draws the blurred backdrop on a headless device and reads back pixels and texture sizes. All
// backdrops share one state holding the texture, which is sized from half the drawn area and
// replaced after a device reset. Fill prepares a flat colour and the alpha stage, and drawing then
// happens between BeginScene and EndScene.
class BokehTest : public test_support::HeadlessDeviceTest {
 protected:
  void Fill(uint32_t colour) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }
};

TEST(BokehColours, CopyAlphaScalesWithTheDrawAlpha) {
  // The product is cut, not rounded: 255 * 0.5 = 127.5 gives 0x7F, and 63 * 0.5 = 31.5 gives 0x1F.
  // An alpha of 4 stops at 0xFF.
  EXPECT_EQ(BokehCopyColour(0xFFB2B2B2u, 0.5f), 0x7FB2B2B2u);
  EXPECT_EQ(BokehCopyColour(0x3FFFFFFFu, 0.5f), 0x1FFFFFFFu);
  EXPECT_EQ(BokehCopyColour(0x3FFFFFFFu, 0.0f), 0x00FFFFFFu);
  EXPECT_EQ(BokehCopyColour(0xFFB2B2B2u, 4.0f), 0xFFB2B2B2u);
}

TEST_F(BokehTest, DarkensOnlyTheAreaAndSharesOneTexture) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(640, 480));
  bokeh_t first;
  bokeh_t second;
  EXPECT_EQ(first.state, second.state);
  Fill(0xFF808080);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const platform::win::RECT area{100, 100, 500, 400};
  EXPECT_TRUE(first.Draw(&area, 1.0f));
  device_->EndScene();
  ASSERT_TRUE(first.state->texture);
  EXPECT_EQ(first.state->texture->texWidth, 512u);
  // The area is 400 by 300, and half of it fits a 512 texture.
  EXPECT_EQ(first.state->required_width, 200);
  EXPECT_EQ(first.state->required_height, 150);
  const uint32_t inside = test_support::BackBufferPixel(device_, 300, 250) & 0xFF;
  EXPECT_LT(inside, 0x80u);
  // 0x80 scaled by 0xB2 / 0xFF is about 89, or 0x59, the value a single opaque 0xB2 copy would
  // leave; the result has to stay above it.
  EXPECT_GT(inside, 0x59u);
  // Column 99 lies just left of the area; row 400 and column 500 are its exclusive edges and stay
  // untouched too.
  EXPECT_EQ(test_support::BackBufferPixel(device_, 99, 250), 0xFF808080u);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 300, 400), 0xFF808080u);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 500, 250), 0xFF808080u);

  // Half of a width of 1 is 0 in whole pixels, so there is nothing to copy and Draw returns false.
  const platform::win::RECT empty{100, 100, 101, 300};
  EXPECT_FALSE(first.Draw(&empty, 1.0f));
}

TEST_F(BokehTest, LargeAreaMakesATexture1024AndAResetMakesANewOne) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
  std::shared_ptr<CVirtual> holder;
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const platform::win::RECT area{40, 10, 1240, 710};
  // The holder is empty, so DrawBokeh creates the backdrop in it. Half of 1200 is 600, too wide
  // for 512, hence the 1024 texture.
  EXPECT_TRUE(DrawBokeh(holder, &area, 0.5f));
  auto* bokeh = dynamic_cast<bokeh_t*>(holder.get());
  ASSERT_NE(bokeh, nullptr);
  ASSERT_TRUE(bokeh->state->texture);
  EXPECT_EQ(bokeh->state->texture->texWidth, 1024u);
  // A weak pointer, so that the test itself does not keep the old texture alive through the reset.
  std::weak_ptr<D3DTexture> old = bokeh->state->texture;

  RunD3DResetCallbacks(0, 0);
  EXPECT_TRUE(old.expired());
  // The reset only drops the texture and marks the state; the next draw makes the new one.
  EXPECT_EQ(bokeh->state->rebuild, 1);
  EXPECT_TRUE(DrawBokeh(holder, &area, 0.5f));
  EXPECT_EQ(holder.get(), bokeh) << "the holder keeps its backdrop";
  ASSERT_TRUE(bokeh->state->texture);
  EXPECT_EQ(bokeh->state->texture->texWidth, 1024u);
  device_->EndScene();
  holder.reset();
}

}  // namespace
}  // namespace menu2
