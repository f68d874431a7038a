// Property setters and the geometry the untextured widgets build from them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/widget/widget_fixture.h"
#include "widget/gradation_box.h"
#include "widget/image_box.h"
#include "widget/image_text.h"
#include "widget/solid_box.h"
#include "widget/widget_draw.h"

namespace {

using namespace velkor::widget;
using widget_test::Context;

// The brace lists in the tables below depend on this order: geometry, value, colour. The defaulted
// comparison lets one check cover all three.
struct Counters {
  uint32_t geometry, value, colour;
  bool operator==(const Counters&) const = default;
};

// Returns a copy, so a snapshot taken before a setter call stays as it was.
Counters Of(const base_t& widget) {
  return {widget.geometry_revision, widget.value_revision, widget.colour_revision};
}

TEST(WidgetSetters, SameValueLeavesEveryCounterAndANewOneBumpsOnlyItsOwn) {
  struct Case {
    std::string name;
    std::function<solid_gauge_t*(solid_gauge_t&, bool)> set;  // bool: a new value
    Counters bump;
  };
  const rect_t rect{0, 0, 10, 100};
  // With false, each setter repeats what the gauge was constructed with or starts from, including
  // value 0 and range 0 to 1. The rows also fix which counter a property belongs to: alpha counts
  // as colour, the range as value and the direction as geometry.
  const Case cases[] = {
      {"rect", [&](solid_gauge_t& w, bool fresh) { return w.set_rect(fresh ? rect_t{0, 0, 10, 99} : rect); }, {1, 0, 0}},
      {"colour", [](solid_gauge_t& w, bool fresh) { return w.set_color(fresh ? 0xFF00FF00 : 0xFFFF0000); }, {0, 0, 1}},
      {"alpha", [](solid_gauge_t& w, bool fresh) { return w.set_alpha(fresh ? 0.5 : 1.0); }, {0, 0, 1}},
      {"value", [](solid_gauge_t& w, bool fresh) { return w.set_value(fresh ? 0.25 : 0.0); }, {0, 1, 0}},
      {"range", [](solid_gauge_t& w, bool fresh) { return w.set_range(0.0, fresh ? 2.0 : 1.0); }, {0, 1, 0}},
      {"dir", [](solid_gauge_t& w, bool fresh) { return w.set_dir(fresh ? directional_t::left : directional_t::up); }, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    solid_gauge_t gauge(rect, directional_t::up, 0xFFFF0000, 1.0);
    gauge.prepare(Context());
    // This is a copy, not a reference, so it can be compared with the corners after the second
    // prepare.
    const auto corners = gauge.corners();
    EXPECT_EQ(c.set(gauge, false), &gauge) << c.name;
    EXPECT_EQ(Of(gauge), (Counters{0, 0, 0})) << c.name;
    gauge.prepare(Context());
    EXPECT_EQ(gauge.corners(), corners) << c.name;
    EXPECT_EQ(c.set(gauge, true), &gauge) << c.name;
    EXPECT_EQ(Of(gauge), c.bump) << c.name;
    // The fresh value is now the current one, so setting it again must not count. Setters compare
    // with the stored value, not with the initial one.
    c.set(gauge, true);
    EXPECT_EQ(Of(gauge), c.bump) << c.name << " again";
  }
}

TEST(WidgetSetters, PictureAndTextSettersBumpTheirOwnCounters) {
  struct Case {
    std::string name;
    std::function<void(image_box_t&, image_text_t&, bool)> set;
    Counters box_bump, text_bump;
  };
  const Case cases[] = {
      {"position", [](image_box_t& b, image_text_t& t, bool fresh) {
         b.set_position(D3DXVECTOR2(fresh ? 2.0f : 1.0f, 1));
         t.set_position(D3DXVECTOR2(fresh ? 2.0f : 1.0f, 1));
       }, {1, 0, 0}, {1, 0, 0}},
      {"scale", [](image_box_t& b, image_text_t& t, bool fresh) {
         b.set_scale(D3DXVECTOR2(1, fresh ? 2.0f : 1.0f));
         t.set_scale(fresh ? 2.0f : 1.0f);
       }, {1, 0, 0}, {1, 0, 0}},
      {"round", [](image_box_t& b, image_text_t& t, bool fresh) {
         // The two widgets start with opposite settings: the box rounds and the text does not.
         // Repeating the initial state therefore takes true for one and false for the other.
         b.set_round(!fresh);
         t.set_round(fresh);
       }, {1, 0, 0}, {1, 0, 0}},
      {"colour", [](image_box_t& b, image_text_t& t, bool fresh) {
         b.set_color(fresh ? 0xFF000000 : 0xFFFFFFFF);
         t.set_color(fresh ? 0xFF000000 : 0xFFFFFFFF);
       }, {0, 0, 1}, {0, 0, 1}},
      {"align", [](image_box_t&, image_text_t& t, bool fresh) { t.set_align(fresh ? 1 : 0, 0); },
       {0, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    image_box_t box(nullptr, D3DXVECTOR2(1, 1), 1.0f, 1.0);
    image_text_t text(-12345, D3DXVECTOR2(1, 1), 1.0f, 1.0);
    // The box's geometry counter need not be 0 after construction, so its bump is measured from
    // this snapshot. The text is expected to start at zero throughout.
    const Counters box_start = Of(box);
    c.set(box, text, false);
    EXPECT_EQ(Of(box), box_start) << c.name;
    EXPECT_EQ(Of(text), (Counters{0, 0, 0})) << c.name;
    c.set(box, text, true);
    EXPECT_EQ(Of(box), (Counters{box_start.geometry + c.box_bump.geometry, c.box_bump.value,
                                 c.box_bump.colour})) << c.name;
    EXPECT_EQ(Of(text), c.text_bump) << c.name;
  }
}

TEST(WidgetSetters, ChainedCallsReturnTheWidgetItself) {
  solid_box_t box({0, 0, 1, 1}, 0xFFFFFFFF, 1.0);
  solid_box_t* same = box.set_rect({1, 2, 3, 4})->set_color(0x80102030)->set_alpha(0.5);
  EXPECT_EQ(same, &box);
  EXPECT_EQ(box.rect(), (rect_t{1, 2, 3, 4}));
  EXPECT_EQ(box.color(), 0x80102030u);
  EXPECT_EQ(box.alpha(), 0.5);
  // Colour and alpha share a counter, so the two calls give 2, while the rectangle gives one
  // geometry step.
  EXPECT_EQ(Of(box), (Counters{1, 0, 2}));
}

TEST(SolidBox, FirstPrepareBuildsTheCornersAndSettersWaitForTheNext) {
  solid_box_t box({1, 2, 3, 4}, 0xFFFFFFFF, 1.0);
  box.prepare(Context());
  // Corners run clockwise on the screen from the top left: left-top, right-top, right-bottom,
  // left-bottom. Corners 0 and 2 are enough to recover the rectangle.
  EXPECT_EQ(box.corners()[0], D3DXVECTOR3(1, 2, 0));
  EXPECT_EQ(box.corners()[2], D3DXVECTOR3(3, 4, 0));
  box.set_rect({5, 6, 7, 8});
  // The setter only stores the rectangle and raises the revision; the old corners stay until
  // prepare runs.
  EXPECT_EQ(box.corners()[0], D3DXVECTOR3(1, 2, 0));
  box.prepare(Context());
  EXPECT_EQ(box.corners()[0], D3DXVECTOR3(5, 6, 0));
  EXPECT_EQ(box.corners()[1], D3DXVECTOR3(7, 6, 0));
  EXPECT_EQ(box.corners()[3], D3DXVECTOR3(5, 8, 0));
}

TEST(SolidGauge, FillsTowardItsDirection) {
  struct Case {
    directional_t dir;
    double value, minimum, maximum;
    rect_t shown;
  };
  const rect_t r{0, 0, 10, 100};
  // The filled share is (value - minimum) / (maximum - minimum). For 3 in the range 2 to 6 it is
  // 0.25, so an upward gauge of height 100 starts at 100 - 25 = 75. An empty range would divide by
  // zero and counts as full instead.
  const Case cases[] = {
      {directional_t::up, 0.5, 0, 1, {0, 50, 10, 100}},
      {directional_t::down, 0.5, 0, 1, {0, 0, 10, 50}},
      {directional_t::right, 0.5, 0, 1, {0, 0, 5, 100}},
      {directional_t::left, 0.5, 0, 1, {5, 0, 10, 100}},
      {directional_t::up, 3, 2, 6, {0, 75, 10, 100}},
      {directional_t::up, 1.5, 0, 1, {0, 0, 10, 100}},   // above the range: full
      {directional_t::left, 7, 7, 7, {0, 0, 10, 100}},   // empty range: full
      {directional_t::up, -0.1, 0, 1, {0, 0, 0, 0}},     // below: collapsed on (left, top)
      {directional_t::right, 0, 0, 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    solid_gauge_t gauge(r, c.dir, 0xFFFFFFFF, 1.0);
    gauge.set_range(c.minimum, c.maximum)->set_value(c.value);
    gauge.prepare(Context());
    const auto& k = gauge.corners();
    const rect_t shown{k[0].x, k[0].y, k[2].x, k[2].y};
    EXPECT_EQ(shown, c.shown) << int(c.dir) << " " << c.value;
    // The other two corners must agree with the rectangle read from 0 and 2. In the collapsed
    // cases all four fall on one point.
    EXPECT_EQ(k[1], D3DXVECTOR3(shown.right, shown.top, 0));
    EXPECT_EQ(k[3], D3DXVECTOR3(shown.left, shown.bottom, 0));
  }
}

TEST(SolidGauge, ValueChangeAloneRebuildsTheCorners) {
  solid_gauge_t gauge({0, 0, 10, 100}, directional_t::up, 0xFFFFFFFF, 1.0);
  gauge.prepare(Context());
  EXPECT_EQ(gauge.corners()[0], D3DXVECTOR3(0, 0, 0));
  gauge.set_value(0.25);
  // Only the value counter has moved since the first prepare, so a prepare that watched geometry
  // alone would leave the collapsed corner (0, 0). A quarter full gives 100 - 25 = 75.
  gauge.prepare(Context());
  EXPECT_EQ(gauge.corners()[0], D3DXVECTOR3(0, 75, 0));
}

TEST(GradationBox, BandLiesAtTheNamedEdgeWithinTheRectangle) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    directional_t dir;
    rect_t rect;
    float width;
    float inner;
  };
  // The result is the coordinate where the band meets the solid part: y for up and down, x for
  // left and right. The width is kept between 0 and the rectangle's extent, so 500 becomes 100 and
  // -50 puts the edge on the bottom at 100. A NaN width makes the whole rectangle the band.
  const Case cases[] = {
      {directional_t::up, {0, 0, 100, 100}, 20, 20},
      {directional_t::up, {0, 0, 100, 100}, 500, 100},
      {directional_t::up, {0, 0, 100, 100}, nan, 100},
      {directional_t::up, {0, 100, 100, 0}, 20, 80},  // upside down: measured downward from top
      {directional_t::right, {0, 0, 100, 50}, 30, 70},
      {directional_t::right, {0, 0, 100, 50}, nan, 0},
      {directional_t::down, {0, 0, 100, 100}, 30, 70},
      {directional_t::down, {0, 0, 100, 100}, -50, 100},
      {directional_t::down, {0, 0, 100, 100}, nan, 0},
      {directional_t::left, {10, 0, 110, 50}, 25, 35},
      {directional_t::left, {10, 0, 110, 50}, nan, 110},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gradation_inner_edge(c.rect, c.dir, c.width), c.inner) << int(c.dir) << " " << c.width;
  }
}

TEST(GradationBox, FanStartsSolidAndEndsOnTheBandEdge) {
  gradation_box_t up({0, 0, 100, 100}, directional_t::up, 0xFFFF0000, 0xFF0000FF, 1.0, 20);
  up.prepare(Context());
  // Drawn as a fan from point 0, the first four points make the solid rectangle from y 20 to 100.
  // The last two lie on the outer edge at y 0, so the remaining two triangles cover the band.
  // Another order would mix the two areas.
  const std::array<D3DXVECTOR3, 6> expected_up = {
      D3DXVECTOR3(100, 20, 0), D3DXVECTOR3(100, 100, 0), D3DXVECTOR3(0, 100, 0),
      D3DXVECTOR3(0, 20, 0),   D3DXVECTOR3(0, 0, 0),     D3DXVECTOR3(100, 0, 0)};
  EXPECT_EQ(up.positions(), expected_up);

  gradation_box_t left({0, 0, 100, 40}, directional_t::left, 0xFFFF0000, 0xFF0000FF, 1.0, 10);
  left.prepare(Context());
  // The same order turned to the left: solid from x 10 to 100, then the band out to x 0.
  const std::array<D3DXVECTOR3, 6> expected_left = {
      D3DXVECTOR3(10, 0, 0),  D3DXVECTOR3(100, 0, 0), D3DXVECTOR3(100, 40, 0),
      D3DXVECTOR3(10, 40, 0), D3DXVECTOR3(0, 40, 0),  D3DXVECTOR3(0, 0, 0)};
  EXPECT_EQ(left.positions(), expected_left);
}

TEST(DrawnColour, OpacityScalesOnlyTheAlphaByte) {
  using detail::drawn_colour;
  struct Case {
    D3DCOLOR colour;
    double m;
    D3DCOLOR drawn;
  };
  // The scaled alpha is cut, not rounded: 255 * 0.5 = 127.5 gives 0x7F, and 255 * 0.001 gives 0.
  // It is held to 0 to 255, so 0x80 * 3 = 384 becomes 0xFF and a negative factor gives 0. NaN also
  // ends at 0, so it hides the widget.
  const Case cases[] = {
      {0x12345678, 1.0, 0x12345678},
      {0xFF102030, 0.5, 0x7F102030},
      {0x80102030, 0.25, 0x20102030},
      {0xFF102030, 0.001, 0x00102030},
      {0x80102030, 3.0, 0xFF102030},
      {0xFF102030, -1.0, 0x00102030},
      {0xFF102030, std::nan(""), 0x00102030},
  };
  for (const Case& c : cases) EXPECT_EQ(drawn_colour(c.colour, c.m), c.drawn) << c.m;
}

TEST(ScreenPlacement, SnapsTiesToEvenThenShiftsByHalfAPixel) {
  const D3DXVECTOR3 points[] = {{2.5f, 3.5f, 0}, {2.4f, -0.5f, 0}};
  float xy[4];
  // Snapping comes before the half-pixel shift: 2.5 goes to 2 and then 1.5, 3.5 goes to 4 and then
  // 3.5. Rounding halves up would give 2.5 for the first.
  detail::place_points(points, 2, Context(), true, xy);
  EXPECT_EQ(xy[0], 1.5f);
  EXPECT_EQ(xy[1], 3.5f);
  EXPECT_EQ(xy[2], 1.5f);
  EXPECT_EQ(xy[3], -0.5f);
  // The context still allows snapping, but the false argument turns it off, leaving only the
  // shift: 2.5 - 0.5 = 2.
  detail::place_points(points, 2, Context(), false, xy);
  EXPECT_EQ(xy[0], 2.0f);
  EXPECT_EQ(xy[1], 3.0f);
}

TEST(ScreenPlacement, MovedAndRotatedContextsTransformTheCorners) {
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 10.25f, 20.0f, 0.0f);
  solid_box_t box({0, 0, 4, 2}, 0xFFFFFFFF, 1.0);
  box.prepare(Context());
  float xy[8];
  // The corners are kept in the widget's own coordinates and the matrix is applied only here. For
  // the first corner that is 10.25 - 0.5 = 9.75 and 20 - 0.5 = 19.5.
  detail::place_points(box.corners().data(), 4, Context(widget_test::Matrix(moved), false), false, xy);
  EXPECT_EQ(xy[0], 9.75f);
  EXPECT_EQ(xy[1], 19.5f);
  EXPECT_EQ(xy[4], 13.75f);
  EXPECT_EQ(xy[5], 21.5f);

  D3DXMATRIX turned;
  D3DXMatrixRotationZ(&turned, D3DX_PI / 2);
  // Each point fills two floats, so xy[2] and xy[3] belong to corner 1. The quarter turn is not
  // exact in floats; snapping removes the small error, which is why the checks below can ask for
  // equality.
  detail::place_points(box.corners().data(), 4, Context(widget_test::Matrix(turned)), true, xy);
  // (4, 0) turns to (0, 4) and (4, 2) to (-2, 4), row vectors times the matrix.
  EXPECT_EQ(xy[2], -0.5f);
  EXPECT_EQ(xy[3], 3.5f);
  EXPECT_EQ(xy[4], -2.5f);
  EXPECT_EQ(xy[5], 3.5f);
}

}  // namespace
