// Frame and balloon boxes: placement from the context's scale and translation only, opacity,
// the backdrop rectangle, and a frame drawn and read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/text/balloon.h"
#include "menu2/bokeh.h"
#include "menu2/frame_appearance.h"
#include "tests/menu2/menu2_fixture.h"
#include "tests/widget/widget_fixture.h"
#include "widget/balloon_box.h"
#include "widget/frame_box.h"

namespace {

using namespace velkor::widget;
using widget_test::Context;

// Points are row vectors, so the product applies the scale first, then the turn, then the move.
// The translation is therefore neither scaled nor turned.
velkor::graphic::matrix_handle_t Placed(float sx, float sy, float angle, float tx, float ty) {
  D3DXMATRIX scale, turn, move, m;
  D3DXMatrixScaling(&scale, sx, sy, 1.0f);
  D3DXMatrixRotationZ(&turn, angle);
  D3DXMatrixTranslation(&move, tx, ty, 0.0f);
  D3DXMatrixMultiply(&m, &scale, &turn);
  D3DXMatrixMultiply(&m, &m, &move);
  return widget_test::Matrix(m);
}

// Puts the frame and balloon pictures into the program folder before a test makes its boxes. The
// game screen flag is global, so it is cleared on both sides of each test and a test that sets it
// cannot change the next one.
class ScreenBoxTest : public menu2_test::MenuDrawTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MenuDrawTest::SetUp());
    WriteFrameImages(32);
    program_.write("bmp/balloon.png", menu2_test::SolidPng(32, 32, 0xFFFFFFFF));
    game_screen_flag = false;
  }
  void TearDown() override {
    game_screen_flag = false;
    MenuDrawTest::TearDown();
  }
};

TEST_F(ScreenBoxTest, FramePlacementTakesScaleAndTranslationButNotRotation) {
  frame_box_t frame({10, 20, 110, 60});
  frame.prepare(Context());
  EXPECT_EQ(frame.drawn_width(), 100);
  EXPECT_EQ(frame.drawn_height(), 40);
  EXPECT_EQ(frame.drawn_left(), 10);
  EXPECT_EQ(frame.drawn_top(), 20);
  ASSERT_TRUE(frame.appearance());
  EXPECT_EQ(frame.appearance()->width, 100);
  EXPECT_EQ(frame.appearance()->height, 40);

  // A moved parent re-places the box though none of its own properties changed.
  const uint32_t revision = frame.geometry_revision;
  // The revision stays the same, so prepare cannot rely on it alone to decide whether to place the
  // box again. The top goes from 20 - 2.25 = 17.75 to 18.
  frame.prepare(Context(Placed(1, 1, 0, 5.5f, -2.25f)));
  EXPECT_EQ(frame.geometry_revision, revision);
  EXPECT_EQ(frame.drawn_left(), 16);  // 15.5 to even
  EXPECT_EQ(frame.drawn_top(), 18);

  // Width is 100 * 2 and height 40 * 0.5. The left edge is 10 * 2 + 100 = 120 and the top 20 * 0.5
  // + 50 = 60, as if there were no turn. The matrix holds rounded sines and cosines, hence the
  // tolerance.
  frame.prepare(Context(Placed(2, 0.5f, D3DX_PI / 6, 100, 50)));
  EXPECT_NEAR(frame.drawn_width(), 200, 0.01);
  EXPECT_NEAR(frame.drawn_height(), 20, 0.01);
  EXPECT_NEAR(frame.drawn_left(), 120, 0.01);
  EXPECT_NEAR(frame.drawn_top(), 60, 0.01);
  EXPECT_NEAR(frame.appearance()->width, 200, 0.01);
}

TEST_F(ScreenBoxTest, FrameOpacityMultipliesAndNothingShowsAtZero) {
  frame_box_t frame({0, 0, 64, 64});
  frame.set_alpha(0.5);
  frame.prepare(Context());
  // The box's own 0.5 times the context's 0.5 gives 0.25.
  frame.draw(Context(nullptr, true, 0.5));
  EXPECT_FLOAT_EQ(frame.appearance()->alpha, 0.25f);
  frame.set_alpha(4.0);
  frame.draw(Context());
  EXPECT_FLOAT_EQ(frame.appearance()->alpha, 1.0f);  // limited to 1
  frame.set_alpha(0.0);
  // The appearance keeps the 1 left by the previous draw, which shows that an opacity of 0 returns
  // before the alpha is stored.
  frame.draw(Context());
  EXPECT_FLOAT_EQ(frame.appearance()->alpha, 1.0f);  // not drawn, not touched
}

TEST_F(ScreenBoxTest, GameScreenFlagMakesNewFramesBlurBehind) {
  // The flag is read when a frame is constructed. This one was made while it was clear and keeps 0
  // after the flag is set.
  frame_box_t before({0, 0, 10, 10});
  game_screen_flag = true;
  frame_box_t after({0, 0, 10, 10});
  EXPECT_EQ(before.appearance()->blur_behind, 0);
  EXPECT_EQ(after.appearance()->blur_behind, 1);
}

TEST_F(ScreenBoxTest, FrameDrawsItsPartsAroundTheScreenRectangle) {
  auto frame = std::make_shared<frame_box_t>(rect_t{0, 0, 32, 32});
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 100, 40, 0);
  const std::vector<uint32_t> pixels = Frame([&] {
    frame->prepare(Context(widget_test::Matrix(moved)));
    frame->draw(Context(widget_test::Matrix(moved)));
  });
  ASSERT_FALSE(pixels.empty());
  // The moved box covers 100 to 132 across and 40 to 72 down. The corner and edge samples at x 90
  // or y 30 lie outside it, because the border parts are drawn around the rectangle and only the
  // background fills it.
  EXPECT_EQ(Pixel(pixels, 90, 30), 0x0000FFu);   // top-left corner
  EXPECT_EQ(Pixel(pixels, 90, 56), 0xFF0000u);   // left edge
  EXPECT_EQ(Pixel(pixels, 116, 30), 0x00FF00u);  // top edge
  EXPECT_EQ(Pixel(pixels, 116, 56), 0x202020u);  // background
  EXPECT_EQ(Pixel(pixels, 150, 56), 0u);         // beyond the right edge
  // The draw-state guard put the blend state back.
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 1u);
}

TEST_F(ScreenBoxTest, BalloonCentresOnTheBoxAndWidensTheBackdrop) {
  balloon_box_t box({10, 20, 110, 60});
  ASSERT_NE(box.balloon(), nullptr);
  EXPECT_EQ(box.balloon()->flags, 0x04010004u);
  EXPECT_EQ(box.set_bokeh(true), &box);
  box.prepare(Context());
  // The anchor is the middle of the box: (10 + 110) / 2 = 60 and (20 + 60) / 2 = 40.
  EXPECT_EQ(box.balloon()->anchorX, 60);
  EXPECT_EQ(box.balloon()->anchorY, 40);
  // 8-pixel cells; the compact flag makes the balloon two cells taller than the box.
  const platform::win::RECT& r = box.balloon()->rect;
  // The balloon is 116 x 56 and centred on the anchor, so it starts at 60 - 58 = 2 and 40 - 28 =
  // 12.
  EXPECT_EQ(r.right - r.left, 100 + 16);
  EXPECT_EQ(r.bottom - r.top, 40 + 16);
  EXPECT_EQ(r.left, 60 - 58);
  EXPECT_EQ(r.top, 40 - 28);
  const platform::win::RECT& b = box.backdrop_rect();
  // The backdrop reaches 4 pixels past the balloon on each side: 2 - 4 = -2 and 12 - 4 = 8, then
  // 118 + 4 = 122 and 68 + 4 = 72.
  EXPECT_EQ(b.left, -2);
  EXPECT_EQ(b.top, 8);
  EXPECT_EQ(b.right, 122);
  EXPECT_EQ(b.bottom, 72);
}

TEST_F(ScreenBoxTest, BalloonBackdropIsMadeOnDrawAndDroppedWhenSwitchedOff) {
  balloon_box_t box({40, 40, 140, 80});
  box.set_bokeh(true);
  std::vector<uint32_t> pixels = Frame([&] {
    box.prepare(Context());
    box.draw(Context());
  });
  ASSERT_TRUE(box.backdrop());
  EXPECT_TRUE(std::dynamic_pointer_cast<menu2::bokeh_t>(box.backdrop()));
  const menu2::CVirtual* first = box.backdrop().get();
  // The balloon carries the hidden flag after the draw, yet its white shows in the frame: it is
  // the box's draw that puts it on the screen.
  EXPECT_EQ(box.balloon()->flags & CBalloon::kHidden, CBalloon::kHidden);
  EXPECT_NE(Pixel(pixels, 90, 60), 0u);  // the white balloon

  box.set_bokeh(false);
  // Switching off drops the backdrop at once, without waiting for a prepare or draw.
  EXPECT_FALSE(box.backdrop());
  box.set_bokeh(true);
  Frame([&] {
    box.prepare(Context());
    box.draw(Context());
  });
  ASSERT_TRUE(box.backdrop());
  EXPECT_NE(box.backdrop().get(), first);

  // Opacity 0: nothing at all.
  box.set_alpha(0.0);
  // No new prepare is needed, since opacity is looked at when drawing. The same pixel was lit in
  // the first frame.
  pixels = Frame([&] { box.draw(Context()); });
  EXPECT_EQ(Pixel(pixels, 90, 60), 0u);
}

}  // namespace
