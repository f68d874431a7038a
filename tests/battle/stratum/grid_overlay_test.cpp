/*
 * Checks the marks a floor hands out: outlines, squares, boxes, rays and frames. Equal requests
 * share one mark while someone holds it, and squares that are parked stay with the floor until an
 * equal request shows them again. The geometry tests look at the points before any view is
 * applied; the culling test then follows them through prepare, which refills the visible points
 * only when the global view serial differs from the mark's stamp. No device is created, so the
 * results are read from the marks' fields.
 */
#include "battle/stratum/grid_overlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/render_view.h"
#include "tests/battle/floor_map_fixture.h"

namespace {

using velkor::stratum::overlay_points_t;

// Only the serial and the viewport of the global view are put back. A test that changes its
// transform must save that as well.
class GridOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_serial_ = velkor::render::current_view.serial;
    saved_viewport_ = velkor::render::current_view.viewport;
  }
  void TearDown() override {
    velkor::render::current_view.serial = saved_serial_;
    velkor::render::current_view.viewport = saved_viewport_;
  }

  battle_test::FloorMaps maps_;
  int saved_serial_ = 0;
  D3DVIEWPORT9 saved_viewport_{};
};

// Two rooms of 2 by 2 tiles, joined by the corridor column x = 3: ten floor tiles in columns 1 to
// 5 of rows 1 and 2, walled all round.
const std::vector<std::string> kFloor = {
    "#######",
    "#11.22#",
    "#11.22#",
    "#######",
};

TEST_F(GridOverlayTest, EqualRequestsShareALiveMarkAndAReorderedListIsNew) {
  auto floor = maps_.Build(kFloor);
  const overlay_points_t points = {{1, 1}, {2, 1}};
  auto first = floor->squares(points, 0xFF00FF00);
  EXPECT_EQ(floor->squares(points, 0xFF00FF00), first);
  EXPECT_NE(floor->squares({{2, 1}, {1, 1}}, 0xFF00FF00), first) << "another order";
  EXPECT_NE(floor->squares(points, 0xFF0000FF), first) << "another colour";
  auto outline = floor->grid_outline();
  EXPECT_EQ(floor->grid_outline(), outline);
  // Both temporaries live to the end of the statement, so whichever is made first is still held
  // when the second is requested.
  EXPECT_EQ(floor->boxes(points), floor->boxes(points));
  EXPECT_EQ(floor->ray({1, 1}, 2, 0xFFFFFFFF), floor->ray({1, 1}, 2, 0xFFFFFFFF));
  auto group = floor->direction_rays({1, 1, 3, 3}, 0);
  EXPECT_EQ(group->rays.size(), 2u);
  EXPECT_EQ(floor->direction_rays({1, 1, 3, 3}, 0), group);
  EXPECT_EQ(floor->oblique_rays({1, 1, 3, 3})->rays.size(), 4u);
  // The weak pointer shows that the floor itself does not keep an unparked mark alive: once first,
  // its last holder, lets go, the mark is gone.
  const std::weak_ptr<velkor::stratum::line_source_t> gone = first;
  first.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(first, nullptr);
  // Drawers: near at the low priority with alpha 191/255, x-ray at 6 with 64/255.
  auto marks = floor->squares(points, 0xFF00FF00);
  // The near priorities sit just above the smallest 32-bit integer: 4 above it for squares, 5 for
  // rays and 14 for the frame's lo part.
  EXPECT_EQ(marks->near_drawer->priority, -2147483644);
  EXPECT_EQ(marks->near_drawer->colour, 0xBF00FF00u);
  EXPECT_EQ(marks->xray_drawer->priority, 6);
  EXPECT_EQ(marks->xray_drawer->colour, 0x4000FF00u);
  EXPECT_EQ(floor->ray({1, 1}, 2, 0xFFFFFFFF)->near_drawer->priority, -2147483643);
  // Frames: one per live rectangle.
  auto frame = floor->frame({1, 1, 3, 3});
  EXPECT_EQ(floor->frame({1, 1, 3, 3}), frame);
  EXPECT_NE(floor->frame({1, 1, 3, 2}), frame);
  EXPECT_EQ(frame->lo->priority, -2147483634);
  EXPECT_EQ(frame->hi->priority, 16);
  EXPECT_EQ(frame->quads[0][0].colour, 0x80000000u);
  EXPECT_EQ(frame->quads[2][3].colour, 0x40FFFFFFu);
  EXPECT_FLOAT_EQ(frame->quads[1][0].y, 2.0f);
  // The rectangle's right side is exclusive, so columns 1 and 2 are framed: (2 - 1 + 1.4) * 5 = 12
  // units, the 10 units of two tiles and 2 more.
  EXPECT_FLOAT_EQ(frame->quads[1][1].x - frame->quads[1][0].x, std::fabs((2 - 1 + 1.4f) * 5.0f));
}

// A holder that lets its squares go for a while parks them: hidden, kept, and shown again for the
// next equal request, but never handed to another request or hidden under another holder.
TEST_F(GridOverlayTest, ParkedSquaresAreHiddenAndShownAgainForAnEqualRequestAlone) {
  auto floor = maps_.Build(kFloor);
  const overlay_points_t points = {{1, 1}, {2, 1}};
  constexpr std::uint32_t kColour = 0xFFFFD680;

  auto squares = floor->squares(points, kColour);
  // Raw on purpose: a second shared pointer would count as another holder, and parking would then
  // leave the squares shown.
  const auto* parked = squares.get();
  floor->park_squares(std::move(squares));
  EXPECT_FALSE(parked->shown);
  auto other_colour = floor->squares(points, 0xFF00FF00);
  EXPECT_NE(other_colour.get(), parked);
  auto again = floor->squares(points, kColour);
  EXPECT_EQ(again.get(), parked) << "the parked squares, not new ones";
  EXPECT_TRUE(again->shown);
  EXPECT_NE(floor->squares(points, kColour), nullptr);
  EXPECT_EQ(floor->squares(points, kColour).get(), parked) << "shown again, they are shared as before";

  auto shared = floor->squares(points, kColour);
  // Two references to the same squares exist here, so giving up one must not hide them for the
  // other.
  floor->park_squares(std::move(again));
  EXPECT_TRUE(shared->shown) << "another holder still shows them";

  floor->park_squares(std::move(shared));
  auto other_floor = maps_.Build(kFloor);
  auto elsewhere = other_floor->squares(points, kColour);
  // These squares match in points and colour but belong to the other floor. Parking them here must
  // not replace the ones already kept.
  floor->park_squares(std::move(elsewhere));
  EXPECT_EQ(floor->squares(points, kColour).get(), parked) << "another floor's squares are not kept";
}

TEST_F(GridOverlayTest, GeometryOfOutlinesSquaresAndRays) {
  auto floor = maps_.Build(kFloor);
  // 12 drawn tiles in one block of 2 rows x 5 columns: 2 x 5 + 2 x 5 + ... every tile edge once.
  const std::vector<D3DXVECTOR3> outline = velkor::stratum::grid_outline_segments(*floor->map);
  EXPECT_EQ(outline.size() % 2, 0u);
  // That makes 27 segments for the ten tiles: 20 right and near sides, 2 for the left border and 5
  // for the far one. Counted by direction it is 6 * 2 upright and 5 * 3 level edges.
  EXPECT_EQ(outline.size() / 2, 10u + 10u + 2u + 5u) << "right and near sides of each, far and left borders once";
  for (const D3DXVECTOR3& v : outline) EXPECT_FLOAT_EQ(v.y, 0.2f);
  // Direction 2 runs toward larger x. The ray leaves out its own tile, crosses the corridor and
  // ends before the wall at x = 6.
  EXPECT_EQ(velkor::stratum::ray_tiles(*floor->map, {1, 1}, 2),
            (overlay_points_t{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  EXPECT_TRUE(velkor::stratum::ray_tiles(*floor->map, {1, 1}, 6).empty()) << "next to a wall";
  // Direction 3 steps one tile in both axes: (2, 2) is floor, while (3, 3) lies in the bottom
  // wall.
  EXPECT_EQ(velkor::stratum::ray_tiles(*floor->map, {1, 1}, 3), (overlay_points_t{{2, 2}}));
  const std::vector<D3DXVECTOR3> none = velkor::stratum::square_loops({});
  // An empty list still yields one loop of five NaN points, so the vertex list is never empty.
  ASSERT_EQ(none.size(), 5u);
  EXPECT_TRUE(std::isnan(none[0].x));
  auto ray = floor->ray({1, 1}, 6, 0xFFFFFFFF);
  EXPECT_EQ(ray->vertices->size(), 5u) << "one degenerate primitive";

  ROGUE::CRogueMap blank;
  battle_test::DrawMap(blank, {"###", "###"});
  const std::vector<D3DXVECTOR3> empty = velkor::stratum::grid_outline_segments(blank);
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_TRUE(std::isnan(empty[0].x));
}

TEST_F(GridOverlayTest, CullingRunsOnlyWhenTheViewSerialChanges) {
  auto floor = maps_.Build(kFloor);
  auto marks = floor->squares({{1, 1}, {5, 2}}, 0xFFFFFFFF);
  D3DVIEWPORT9 viewport{0, 0, 100, 100, 0.0f, 1.0f};
  D3DXMATRIX transform;
  D3DXMatrixIdentity(&transform);
  // World x, z straight to the screen: only what lies in [0, 100) x [0, 100) of x and y stays.
  marks->cull(viewport, transform);
  // Loops are kept or dropped whole, so the number of points stays a multiple of five.
  const std::size_t kept_identity = marks->kept.size();
  EXPECT_EQ(kept_identity % 5, 0u);
  velkor::render::current_view.serial = 4242;
  velkor::render::current_view.viewport = {0, 0, 0, 0, 0.0f, 1.0f};  // nothing visible
  const velkor::draw::bone_t bone(velkor::graphic::identity_matrix(), 0, 0, -1, -1, false, 1.0);
  marks->prepare(bone);
  EXPECT_TRUE(marks->kept.empty());
  EXPECT_EQ(marks->stamp, 4242);
  // Planted by hand: if prepare culled again with the empty viewport, these five points would
  // disappear.
  marks->kept.assign(5, D3DXVECTOR3{0, 0, 0});
  marks->prepare(bone);
  EXPECT_EQ(marks->kept.size(), 5u) << "the same serial: no culling";
  // A box inside the viewport is kept with its two triangles.
  auto boxes = floor->boxes({{1, 1}});
  D3DXMATRIX big;
  // A scale of zero sends every corner to the origin of clip space, which is the viewport's centre
  // (50, 50), so the box counts as visible.
  D3DXMatrixScaling(&big, 0.0f, 0.0f, 0.0f);
  boxes->cull(viewport, big);
  EXPECT_EQ(boxes->screen.size(), 4u);
  EXPECT_EQ(boxes->indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
}

}  // namespace
