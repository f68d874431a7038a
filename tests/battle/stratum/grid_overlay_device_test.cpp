// Overlay marks drawn on a headless device: a square with its near and x-ray drawers, a box.
#include <gtest/gtest.h>

#include "battle/stratum/floor_structure.h"
#include "scene3d/render_view.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

// Each test gets a 200 by 200 device and its own settings in the global current_view, which the
// marks read when they prepare. At 1/20 of clip space per unit, one world unit covers 5 pixels.
class GridOverlayDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(200, 200));
    // Copied before the edits below, because m refers straight into the global view.
    saved_ = velkor::render::current_view;
    // World x and z straight onto the screen, 1/20 of the clip space per unit, depth 0.5.
    D3DXMATRIX& m = velkor::render::current_view.transform;
    D3DXMatrixIdentity(&m);
    m._11 = 0.05f;
    // The identity's 1 is cleared here so that world y no longer moves a point; _32 puts world z
    // on the screen's vertical axis instead.
    m._22 = 0.0f;
    m._32 = 0.05f;
    m._33 = 0.0f;
    m._43 = 0.5f;
    velkor::render::current_view.viewport = {0, 0, 200, 200, 0.0f, 1.0f};
    velkor::render::current_view.serial = 777;
  }
  void TearDown() override {
    velkor::render::current_view = saved_;
    HeadlessDeviceTest::TearDown();
  }
  // The screen point of a world point.
  D3DXVECTOR3 Screen(float x, float y, float z) {
    D3DXVECTOR3 out, in{x, y, z};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The view's transform already runs from world to clip space, so it goes in as the world
    // matrix, with identity for projection and view.
    D3DXVec3Project(&out, &in, &velkor::render::current_view.viewport, &identity, &identity,
                    &velkor::render::current_view.transform);
    return out;
  }
  template <class Draw>
  void Frame(Draw draw) {
    // A failed ASSERT leaves Frame only, not the test that called it. Clearing to opaque black
    // makes the pixel values read later the blended mark alone.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  battle_test::FloorMaps maps_;
  velkor::render::view_t saved_;
};

TEST_F(GridOverlayDeviceTest, NearMarksAreBrighterThanXrayMarksAndBoxesFill) {
  auto floor = maps_.Build({"#####", "#111#", "#111#", "#111#", "#####"});
  auto square = floor->squares({{2, 2}}, 0xFFFFFFFF);
  const velkor::draw::bone_t bone(velkor::graphic::identity_matrix(), 0, 0, -1, -1, false, 1.0);
  square->prepare(bone);
  // One square is a closed loop of five points, the first corner repeated, and it must survive the
  // cull.
  ASSERT_EQ(square->kept.size(), 5u);
  ASSERT_NE(square->line, nullptr);
  const velkor::battle::world_point_t c = velkor::battle::grid_point_to_world({2, 2});
  // Two units right of the centre, 10 pixels away, where the outline's side runs.
  const D3DXVECTOR3 edge = Screen(c.x + 2.0f, 0.2f, c.z);
  const int ex = static_cast<int>(edge.x), ey = static_cast<int>(edge.y);
  std::uint32_t near_pixel = 0, xray_pixel = 0;
  Frame([&] { square->near_drawer->draw(bone); });
  // The brightest of five columns is taken, since the exact column the line lands on depends on
  // rounding. The mark is white, so the blue byte stands for its brightness.
  for (int dx = -2; dx <= 2; ++dx) near_pixel = std::max(near_pixel, test_support::BackBufferPixel(device_, ex + dx, ey) & 0xFF);
  Frame([&] { square->xray_drawer->draw(bone); });
  for (int dx = -2; dx <= 2; ++dx) xray_pixel = std::max(xray_pixel, test_support::BackBufferPixel(device_, ex + dx, ey) & 0xFF);
  // White at alpha 191/255 over black gives about 0xBF, above 0x90; the x-ray alpha 64/255 gives
  // about 0x40, between 0x10 and 0x70.
  EXPECT_GT(near_pixel, 0x90u);
  EXPECT_GT(xray_pixel, 0x10u);
  EXPECT_LT(xray_pixel, 0x70u);
  EXPECT_EQ(test_support::BackBufferPixel(device_, static_cast<int>(Screen(c.x, 0, c.z).x),
                                          static_cast<int>(Screen(c.x, 0, c.z).y)) & 0xFFFFFF, 0u)
      << "a square is an outline";

  auto boxes = floor->boxes({{2, 2}});
  boxes->prepare(bone);
  ASSERT_EQ(boxes->screen.size(), 4u);
  Frame([&] { boxes->near_drawer->draw(bone); });
  const std::uint32_t inside = test_support::BackBufferPixel(device_, static_cast<int>(Screen(c.x, 0, c.z).x),
                                                             static_cast<int>(Screen(c.x, 0, c.z).y));
  // The box is filled, so its middle has colour where the square's was black: red is present and
  // blue stays zero.
  EXPECT_GT((inside >> 16) & 0xFF, 0x20u) << std::hex << inside;
  EXPECT_EQ(inside & 0xFF, 0u) << std::hex << inside;
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<std::uint32_t>(D3DCULL_CCW)) << "restored";
}

TEST_F(GridOverlayDeviceTest, ParkedSquaresDrawNothingUntilAskedForAgain) {
  auto floor = maps_.Build({"#####", "#111#", "#111#", "#111#", "#####"});
  auto square = floor->squares({{2, 2}}, 0xFFFFFFFF);
  const velkor::draw::bone_t bone(velkor::graphic::identity_matrix(), 0, 0, -1, -1, false, 1.0);
  const velkor::battle::world_point_t c = velkor::battle::grid_point_to_world({2, 2});
  const D3DXVECTOR3 edge = Screen(c.x + 2.0f, 0.2f, c.z);
  const auto brightest = [&] {
    std::uint32_t pixel = 0;
    for (int dx = -2; dx <= 2; ++dx)
      pixel = std::max(pixel, test_support::BackBufferPixel(device_, static_cast<int>(edge.x) + dx,
                                                            static_cast<int>(edge.y)) & 0xFF);
    return pixel;
  };
  const auto draw = [&](velkor::stratum::line_source_t& source) {
    Frame([&] {
      source.prepare(bone);
      source.near_drawer->draw(bone);
    });
  };
  // The raw pointer adds no holder, so the move below hands over the last reference and the floor
  // can hide the squares while keeping them alive.
  velkor::stratum::line_source_t* const kept = square.get();
  floor->park_squares(std::move(square));
  draw(*kept);
  EXPECT_EQ(brightest(), 0u) << "parked";

  // Prepare skips culling while the serial is unchanged. A new serial rules out the shown squares
  // reusing whatever the parked draw left under 777.
  velkor::render::current_view.serial = 778;
  auto again = floor->squares({{2, 2}}, 0xFFFFFFFF);
  ASSERT_EQ(again.get(), kept);
  draw(*again);
  EXPECT_GT(brightest(), 0x90u) << "shown again";
}

}  // namespace
