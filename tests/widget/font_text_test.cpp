// Font texts: the pixel size under the transform, font sharing, layout, and outlined drawing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/device/text_draw_fixture.h"
#include "tests/widget/widget_fixture.h"
#include "vlib/math/rounding.h"
#include "widget/font_text.h"

namespace {

using namespace velkor::widget;
using widget_test::Context;

// Takes the x and y scales apart so that a test can tell which of the two a text follows; z stays
// at 1.
velkor::graphic::matrix_handle_t Scaling(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, 1.0f);
  return widget_test::Matrix(m);
}

using FontTextTest = text_test::TextDrawTest;

TEST_F(FontTextTest, PixelSizeFollowsTheVerticalScaleAndNeverReachesZero) {
  font_text_t text(24, D3DXVECTOR2(0, 0), 0xFFFFFFFF, 1.0);
  text.set_text("size");
  text.prepare(Context());
  EXPECT_EQ(text.pixel_size(), 24u);
  ASSERT_TRUE(text.font());
  // Only the y scale counts: 24 * 1.5 = 36, while the x scale of 3 would have given 72.
  text.prepare(Context(Scaling(3.0f, 1.5f)));
  EXPECT_EQ(text.pixel_size(), 36u);
  EXPECT_FLOAT_EQ(text.shared()->effective_scale, 1.5f);
  // 24 * 0.01 is 0.24, which would round to a size of zero, so the result is held at 1 and a font
  // still exists.
  text.prepare(Context(Scaling(1.0f, 0.01f)));
  EXPECT_EQ(text.pixel_size(), 1u);
  ASSERT_TRUE(text.font());
  // A mirrored transform still asks for a font that can exist.
  text.prepare(Context(Scaling(1.0f, -2.0f)));
  // The product here is -48. Only the lower bound is fixed, so the test leaves open whether the
  // sign is dropped or the size is held at 1.
  EXPECT_GE(text.pixel_size(), 1u);
}

TEST_F(FontTextTest, TextsOfOneSizeFamilyAndWeightShareOneFont) {
  auto a = std::make_unique<font_text_t>(20, D3DXVECTOR2(0, 0), 0xFFFFFFFF, 1.0);
  auto b = std::make_unique<font_text_t>(20, D3DXVECTOR2(5, 5), 0xFFFF0000, 1.0);
  auto bold = std::make_unique<font_text_t>(20, D3DXVECTOR2(0, 0), 0xFFFFFFFF, 1.0);
  // Weight and family are plain fields set before the first prepare, because prepare is what picks
  // the font.
  bold->bold = true;
  auto gothic = std::make_unique<font_text_t>(20, D3DXVECTOR2(0, 0), 0xFFFFFFFF, 1.0);
  gothic->family = 1;
  for (font_text_t* text : {a.get(), b.get(), bold.get(), gothic.get()}) text->prepare(Context());
  ASSERT_TRUE(a->font());
  EXPECT_EQ(a->font(), b->font());
  EXPECT_NE(a->font(), bold->font());
  EXPECT_NE(a->font(), gothic->font());
  // Weight separates the fonts but not the shared data, so both texts point at one shared object.
  EXPECT_EQ(a->shared(), bold->shared());

  // The cache holds the font only while some text does.
  const std::weak_ptr<D3DFont> shared_font = a->font();
  // The weak pointer does not keep the font alive. After this reset b is its last holder; bold and
  // gothic still live but hold other fonts.
  a.reset();
  EXPECT_FALSE(shared_font.expired());
  b.reset();
  EXPECT_TRUE(shared_font.expired());
}

TEST_F(FontTextTest, AlignmentMovesTheTextByItsMeasuredSize) {
  font_text_t text(24, D3DXVECTOR2(10, 50), 0xFFFFFFFF, 1.0);
  text.set_text("WWWWWW");
  text.set_align(-1, -1);
  text.prepare(Context());
  EXPECT_EQ(text.offset(), D3DXVECTOR2(0, -6));  // a quarter of the pixel size up
  TextSize size;
  ASSERT_TRUE(text.font());
  const char* measured = "WWWWWW";
  // The same string is measured with the text's own font, so the expected offsets below follow
  // whatever font the machine provides.
  text.font()->GetTextExtent(&size, measured, measured + 6, 0x10C00, nullptr, nullptr);
  ASSERT_GT(size.cx, 0);
  struct Case {
    int32_t horizontal, vertical;
    float x, y;
  };
  const float h = static_cast<float>(size.cy);
  // With a measured height of 24 the y shifts would be 6 + 6.75, 12 + 6 and 15 + 6. The last row
  // shows that a horizontal value of 7 moves the text as far as 1 does.
  const Case cases[] = {
      {0, 0, -size.cx / 2.0f, -(6 + h * 0.625f * 0.45f)},
      {1, 1, -float(size.cx), -(h * 0.625f * 0.8f + 6)},
      {7, 2, -float(size.cx), -(h * 0.625f + 6)},
  };
  for (const Case& c : cases) {
    text.set_align(c.horizontal, c.vertical);
    text.prepare(Context());
    // Half an odd width ends in .5, so the rounding rule matters: -37.5 goes to the even -38.
    EXPECT_EQ(text.offset(), D3DXVECTOR2(velkor::round_half_even(c.x), velkor::round_half_even(c.y)))
        << c.horizontal << " " << c.vertical;
  }
}

TEST_F(FontTextTest, SameTextLeavesTheValueRevision) {
  font_text_t text(16, D3DXVECTOR2(0, 0), 0xFFFFFFFF, 1.0);
  EXPECT_EQ(text.set_text("abc"), &text);
  const uint32_t revision = text.value_revision;
  // A separate string object with equal characters must not count as a change, so the contents are
  // compared and not the pointers.
  text.set_text(velkor::basic_string_t<char>("abc"));
  EXPECT_EQ(text.value_revision, revision);
  text.set_text_format("%s%d", "abc", 7);
  EXPECT_EQ(text.value_revision, revision + 1);
  EXPECT_EQ(text.text().view(), "abc7");
}

TEST_F(FontTextTest, OutlineDrawsAroundTheTextInItsOwnColour) {
  // Draws one frame with a new text for the given outline mode and returns the counts of red and
  // white pixels.
  auto outline_pixels = [&](int mode) {
    font_text_t text(24, D3DXVECTOR2(20, 60), 0xFFFFFFFF, 1.0);
    text.set_text("HHHH")->set_align(-1, 1);
    text.outline = mode;
    text.outline_color = 0xFFFF0000;
    const std::vector<uint32_t> pixels = Frame([&] {
      text.prepare(Context());
      text.draw(Context());
    });
    int red = 0, white = 0;
    for (uint32_t p : pixels) {
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
      // A grey edge pixel has equal red and green and so cannot pass as red. A blend of red and
      // white such as 255, 128 counts as neither.
      red += r > 128 && g < 64;
      white += r > 200 && g > 200;
    }
    return std::make_pair(red, white);
  };
  const auto plain = outline_pixels(0);
  const auto outlined = outline_pixels(2);
  EXPECT_GT(plain.second, 20);
  EXPECT_EQ(plain.first, 0);
  EXPECT_GT(outlined.first, 20);
  EXPECT_GT(outlined.second, 10);
}

TEST_F(FontTextTest, DrawSitsAtTheTransformedPositionAndPutsTheFormatBack) {
  font_text_t text(24, D3DXVECTOR2(10, 20), 0xFFFFFFFF, 1.0);
  text.set_text("HHHH")->set_align(-1, -1);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 150, 40, 0);
  // Sets a known vertex format first, so that a draw which leaves its own behind shows up in the
  // GetFVF below.
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ), D3D_OK);
  // No prepare comes first, so draw has to work by itself here.
  const std::vector<uint32_t> pixels = Frame([&] { text.draw(Context(widget_test::Matrix(moved))); });
  uint32_t fvf = 0;
  ASSERT_EQ(device_->GetFVF(&fvf), D3D_OK);
  EXPECT_EQ(fvf, D3DFVF_XYZ);
  // Position 10, 20 moved by 150, 40 lands at 160, 60. A draw that ignored the matrix would start
  // at x 10 and light this left strip.
  EXPECT_EQ(Lit(pixels, 0, 0, 150, kHeight), 0);
  EXPECT_GT(Lit(pixels, 155, 50, 260, 100), 20);

  // Fully transparent colour or context: nothing.
  const std::vector<uint32_t> hidden = Frame([&] { text.draw(Context(widget_test::Matrix(moved), true, 0.0)); });
  // The text's own alpha is still 1, so the context's 0.0 alone has to hide it.
  EXPECT_EQ(Lit(hidden, 0, 0, kWidth, kHeight), 0);
}

}  // namespace
