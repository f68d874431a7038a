// The table of controls read back from the headless device: its size and corner, its three
// quads' colours and its line widths at UI scale 1 and 1.5, and the squeeze of a wide cell text.
#include "interface/hud/manual_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using velkor::Interface::manual_draw_t;
using velkor::Interface::manual_screen_t;

// Draws the table of controls on a headless device and compares single back buffer pixels with the
// expected colours, edges and line widths. CheckTable builds the table for one layout case, checks
// its rectangle, draws it and probes it; Draw clears to opaque black and opens and closes the
// scene, so the device must exist before it is called. The quads are translucent, and OverBlack
// works out what their colours become on that ground. The cell squeeze and the line width rule are
// checked as plain functions, without a device.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Expected values are in buffer pixels. The rectangle grows with the scale: 72, 88, 1136 and 560
// times 1.5 are 108, 132, 1704 and 840. The line widths do not follow so evenly, going from 3 and
// 1 to 5 and 1.
struct layout_case_t {
  double scale;
  int screen_width, screen_height;
  int left, top, width, height;
  int thick, thin;
};

class ManualPixelsTest : public test_support::HeadlessDeviceTest {
 protected:
  // A failed ASSERT leaves only this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  void Draw(manual_draw_t& table) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    table.draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  std::uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }
  // Lays the table out on the case's screen, draws it and reads it back.
  void CheckTable(const layout_case_t& c);
  // The brightest quad channel over black is the label column's blue, 0x72 * 0xb3 / 0xff = 80,
  // below the limit of 128, so quads never count as line.
  static bool Lit(std::uint32_t pixel) { return (pixel & 0xFF) > 0x80 && ((pixel >> 8) & 0xFF) > 0x80; }
  // How long the first run of line-white pixels of row y within 16 pixels from x0 is.
  int RunAcross(int x0, int y) {
    int x = x0;
    while (x < x0 + 16 && !Lit(Pixel(x, y))) ++x;
    int run = 0;
    while (x + run < x0 + 16 && Lit(Pixel(x + run, y))) ++run;
    // Zero if nothing in the window is lit. A run that reaches the window's end is cut there, so
    // x0 has to lie shortly before the line.
    return run;
  }
};

// The quad colour over opaque black: each channel times the colour's alpha.
std::uint32_t OverBlack(std::uint32_t argb) {
  const double a = static_cast<double>(argb >> 24) / 255.0;
  std::uint32_t result = 0xFF000000;
  for (int shift : {16, 8, 0}) {
    result |= static_cast<std::uint32_t>(std::lround(((argb >> shift) & 0xFF) * a)) << shift;
  }
  return result;
}

// Allows each colour channel to differ by 2, for rounding in the blend; alpha is not compared.
void ExpectNear(std::uint32_t actual, std::uint32_t expected, const char* what) {
  for (int shift : {16, 8, 0}) {
    EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 2)
        << what << std::hex << " actual " << actual << " expected " << expected;
  }
}

TEST_F(ManualPixelsTest, AtScaleOneTheTableIs1136By560At72And88WithLinesOf3And1) {
  CheckTable({1.0, 1280, 720, 72, 88, 1136, 560, 3, 1});
}

TEST_F(ManualPixelsTest, AtScaleOneAndAHalfTheTableAndItsFrameGrow) {
  CheckTable({1.5, 1920, 1080, 108, 132, 1704, 840, 5, 1});
}

void ManualPixelsTest::CheckTable(const layout_case_t& c) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(c.screen_width, c.screen_height));
  {
    manual_draw_t table(kNaN, 0.0,
                        manual_screen_t{c.scale, 0.0f, 0.0f, static_cast<float>(c.screen_width),
                                        static_cast<float>(c.screen_height)});
    EXPECT_EQ(table.left, c.left);
    EXPECT_EQ(table.top, c.top);
    EXPECT_EQ(table.right - table.left, c.width);
    EXPECT_EQ(table.bottom - table.top, c.height);
    ASSERT_NO_FATAL_FAILURE(Draw(table));

    const int row = static_cast<int>(table.rowh);
    const int label_right = c.left + static_cast<int>(table.col0);
    EXPECT_EQ(Pixel(c.left - 4, c.top - 4), 0xFF000000u) << "outside";
    // The probes sit 6 pixels inside their cells, clear of the frame, which is at most 5 pixels
    // wide in these cases.
    ExpectNear(Pixel(c.left + 6, c.top + 6), OverBlack(0xb300000e), "header");
    ExpectNear(Pixel(c.left + 6, c.top + row + 6), OverBlack(0xb3113172), "label column");
    ExpectNear(Pixel(label_right + 6, c.top + row + 6), OverBlack(0xb3222121), "body");

    // Across the left edge and the first column separator, between two row lines.
    const int y = c.top + 5 * row + row / 4;
    EXPECT_EQ(RunAcross(c.left - 6, y), c.thick) << "the frame";
    EXPECT_EQ(RunAcross(label_right - 4, y), c.thin) << "a column separator";
    EXPECT_TRUE(Lit(Pixel(c.left + 6, c.top + row))) << "the first row line";
  }
}

TEST_F(ManualPixelsTest, TheGuidesOpacityFadesQuadsAndLines) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
  manual_draw_t table(kNaN, 1.0, manual_screen_t{});
  table.opacity = 0.5;
  table.apply_opacity();
  // The alpha is halved and its fraction dropped: 0xb3 is 179, and 89.5 becomes 0x59; the line's
  // 0xff becomes 0x7f. The colour bytes stay as they were.
  EXPECT_EQ(table.quad_vertices[0].colour, 0x5900000eu);
  // Each quad has four vertices, so index 4 begins the second one, the label column.
  EXPECT_EQ(table.quad_vertices[4].colour, 0x59113172u);
  EXPECT_EQ(table.line_colour, 0x7fffffffu);
  ASSERT_NO_FATAL_FAILURE(Draw(table));
  ExpectNear(Pixel(78, 94), OverBlack(0x5900000e), "header at half opacity");
}

TEST(ManualCellScale, WideTextsAreSqueezedToFitAndFlattenedByTheSquareRoot) {
  struct squeeze_case_t {
    float cell, text, sx, sy;
  };
  // A text may fill 97% of its cell: 312 * 0.97 = 302.64 still keeps full size, and twice that is
  // halved in width but only reduced to the root of 0.5 in height. An empty text of width 0 stays
  // at 1.
  const squeeze_case_t cases[] = {
      {312.0f, 100.0f, 1.0f, 1.0f},
      {312.0f, 302.64f, 1.0f, 1.0f},
      {312.0f, 605.28f, 0.5f, std::sqrt(0.5f)},
      {200.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const squeeze_case_t& c : cases) {
    const auto [sx, sy] = velkor::Interface::manual_cell_scale(c.cell, c.text);
    EXPECT_FLOAT_EQ(sx, c.sx) << c.text;
    EXPECT_FLOAT_EQ(sy, c.sy) << c.text;
  }
}

TEST(ManualLineWidth, WidthsAreOddAndGrowWithTheScale) {
  EXPECT_EQ(velkor::Interface::manual_line_width(1.0, 3), 3.0f);
  EXPECT_EQ(velkor::Interface::manual_line_width(1.0, 1), 1.0f);
  // 3 * 1.5 = 4.5 becomes 5, and below 1 * 2 = 2 becomes 3, since an even width is not used.
  EXPECT_EQ(velkor::Interface::manual_line_width(1.5, 3), 5.0f);
  EXPECT_EQ(velkor::Interface::manual_line_width(2.0, 1), 3.0f);
}

}  // namespace
