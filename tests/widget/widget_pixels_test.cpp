// Untextured widgets drawn headless and read back.
#include <gtest/gtest.h>

#include <memory>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "tests/widget/widget_fixture.h"
#include "widget/gradation_box.h"
#include "widget/line_segment.h"
#include "widget/solid_box.h"

namespace {

using namespace velkor::widget;
using widget_test::Context;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGreen = 0xFF00FF00;

using WidgetPixels = widget_test::WidgetDeviceTest;

// Takes bits 16 to 23 of a 0xAARRGGBB pixel.
uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }

TEST_F(WidgetPixels, HalfFullGaugeRisesFromTheBottomOfItsRectangle) {
  auto gauge = std::make_shared<solid_gauge_t>(rect_t{8, 8, 18, 58}, directional_t::up, kGreen, 1.0);
  gauge->set_value(0.5);
  DrawScene([&] {
    gauge->prepare(Context());
    gauge->draw(Context());
  });
  // The rectangle is 50 rows high, so half of it fills 25 and starts at 58 - 25 = 33. Right and
  // bottom edges are exclusive: column 17 and row 57 are filled, column 18 and row 58 are not.
  EXPECT_EQ(Pixel(8, 33), kGreen);
  EXPECT_EQ(Pixel(17, 57), kGreen);
  EXPECT_EQ(Pixel(8, 32), kBlack);
  EXPECT_EQ(Pixel(18, 40), kBlack);
  EXPECT_EQ(Pixel(7, 40), kBlack);
  EXPECT_EQ(Pixel(10, 58), kBlack);

  // A context opacity of 0 hides it.
  DrawScene([&] { gauge->draw(Context(nullptr, true, 0.0)); });
  EXPECT_EQ(Pixel(10, 40), kBlack);
}

TEST_F(WidgetPixels, GaugeDrawPutsTheFormatAndTextureBack) {
  // Sets a known vertex format before the draw, so that the value read afterwards shows whether
  // the gauge restored it.
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1), D3D_OK);
  solid_gauge_t gauge({0, 0, 4, 4}, directional_t::right, kGreen, 1.0);
  gauge.set_value(1.0);
  DrawScene([&] {
    gauge.prepare(Context());
    gauge.draw(Context());
  });
  uint32_t fvf = 0;
  ASSERT_EQ(device_->GetFVF(&fvf), D3D_OK);
  EXPECT_EQ(fvf, D3DFVF_XYZRHW | D3DFVF_TEX1);
  // Proves that the gauge really drew; a draw that did nothing would also leave the format
  // unchanged.
  EXPECT_EQ(Pixel(3, 3), kGreen);
}

TEST_F(WidgetPixels, GradationBlendsTheBandOnly) {
  // The band takes the top 32 rows, running from blue at row 0 to red at row 32. Everything below
  // it is solid red.
  gradation_box_t box({0, 0, 64, 64}, directional_t::up, 0xFFFF0000, 0xFF0000FF, 1.0, 32.0f);
  DrawScene([&] {
    box.prepare(Context());
    box.draw(Context());
  });
  EXPECT_EQ(Pixel(10, 40), 0xFFFF0000u);
  EXPECT_EQ(Pixel(10, 63), 0xFFFF0000u);
  // Row 16 is halfway through the band, so red and blue are both near 0x80. The wide limits leave
  // room for how the device interpolates.
  const uint32_t middle = Pixel(10, 16);
  EXPECT_GT(Red(middle), 0x40u);
  EXPECT_LT(Red(middle), 0xC0u);
  EXPECT_GT(middle & 0xFF, 0x40u);
  EXPECT_LT(Red(Pixel(10, 0)), Red(Pixel(10, 24)));
}

TEST_F(WidgetPixels, LineDrawsAlongItsPointsUnderTheContextTransform) {
  line_segment_t line(D3DXVECTOR2(0, 0), D3DXVECTOR2(40, 0), 0xFFFFFFFF, 3.0f, 1.0);
  ASSERT_NE(line.line(), nullptr);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 12.0f, 20.0f, 0.0f);
  DrawScene([&] { line.draw(Context(widget_test::Matrix(moved))); });
  // Moved by (12, 20), the line runs from x 12 to 52 on row 20. Columns 5 and 58 lie past its
  // ends, and row 26 is well outside its width of 3.
  EXPECT_GE(Red(Pixel(30, 20)), 0xF0u);
  EXPECT_GE(Red(Pixel(14, 20)), 0xF0u);
  EXPECT_EQ(Pixel(30, 26), kBlack);
  EXPECT_EQ(Pixel(5, 20), kBlack);
  EXPECT_EQ(Pixel(58, 20), kBlack);

  // Opacity 0 draws nothing.
  line.set_alpha(0.0);
  // The scene is cleared first, so the line from the earlier scene cannot remain.
  DrawScene([&] { line.draw(Context(widget_test::Matrix(moved))); });
  EXPECT_EQ(Pixel(30, 20), kBlack);
}

TEST_F(WidgetPixels, LineRegistrationFollowsTheWidgetsLife) {
  // Held by pointer so that the test can destroy the line between two rounds of notifications.
  auto line = std::make_unique<line_segment_t>(D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF, 1.0f, 1.0);
  // The reset notification reaches the line; a loss and a reset leave it usable.
  RunD3DResetCallbacks(0, 0);
  RunD3DResetCallbacks(1, 1);
  DrawScene([&] { line->draw(Context()); });
  line.reset();
  // Its registration went with it: under the address sanitizer a later notification would
  // touch the freed drawer.
  RunD3DResetCallbacks(0, 0);
  RunD3DResetCallbacks(1, 1);
}

}  // namespace
