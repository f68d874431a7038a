// Flat model figures: the pitch they take from their height on screen, where the camera's view
// puts them, the size they keep and the alpha they want.
#include "interface/shape/model_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "device/graphics/drawing/graphic_settings.h"
#include "scene/links/scene_links.h"
#include "scene3d/render_view.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_records.h"

namespace {

using velkor::Interface::actorinf_t;
using velkor::Interface::model_shape_t;

// The shapes here have no model file to load, so the tests cover the arithmetic of model_shape_t
// without a device. A test sets a screen position, builds a camera with View, asks placement for a
// world matrix and projects it back to the screen with Project or ScreenHeight. That round trip
// checks position and size without repeating the shape's own formula. The content rectangle and
// the interface scale come from replaceable links, which TearDown resets.
actorinf_t ModelRecord(float size) {
  actorinf_t record;
  std::memset(&record, 0, sizeof record);
  record.figure_kind = 'M';
  record.size_factor = size;
  return record;
}

// A 1280 x 720 viewport and a camera looking down at the origin from `distance` away.
velkor::render::view_capture_t View(float distance, float yaw) {
  velkor::render::view_capture_t view;
  view.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
  D3DXMatrixPerspectiveFovLH(&view.projection, 0.7853982f, 1280.0f / 720.0f, 1.0f, 500.0f);
  // 0.8 and 0.6 are the sides of a right triangle with hypotenuse 1, so the eye is exactly
  // `distance` from the origin at any yaw. Distance 20 and yaw 0 give (0, 12, -16).
  const D3DXVECTOR3 eye(std::sin(yaw) * distance * 0.8f, distance * 0.6f, -std::cos(yaw) * distance * 0.8f);
  const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view.view, &eye, &at, &up);
  return view;
}

D3DXVECTOR3 Project(const velkor::render::view_capture_t& view, const D3DXVECTOR3& point) {
  // The points are already in world space, so the world matrix is the identity. The z of the
  // result is the depth, which the placement test reads.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXVECTOR3 screen;
  D3DXVec3Project(&screen, &point, &view.viewport, &view.projection, &view.view, &identity);
  return screen;
}

// The screen length of the figure's unit height.
float ScreenHeight(const velkor::render::view_capture_t& view, const D3DXMATRIX& world) {
  D3DXVECTOR3 foot, head;
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f), top(0.0f, 1.0f, 0.0f);
  // The world matrix carries the figure's foot at its origin and its head one unit up; both are
  // then projected and measured in pixels.
  D3DXVec3TransformCoord(&foot, &origin, &world);
  D3DXVec3TransformCoord(&head, &top, &world);
  const D3DXVECTOR3 a = Project(view, foot), b = Project(view, head);
  return std::hypot(a.x - b.x, a.y - b.y);
}

class ShapeModel : public ::testing::Test {
 protected:
  // The folder stays empty, so the ABSENT model cannot be found.
  void SetUp() override { SetProgramFolder(program_.path().wstring()); }
  void TearDown() override {
    velkor::scene_links::restore_default_links();
    velkor::graphic::set_settings_links({[] { return 1.0; }, {}, nullptr});
    SetProgramFolder(L"");
  }

  test_support::TempFolder program_;
};

TEST_F(ShapeModel, PitchRunsFromMinus35AtTheTopToMinus5AtTheBottom) {
  velkor::scene_links::shell_links_t links;
  links.content_rect = [] { return platform::win::RECT{0, 100, 1280, 820}; };
  velkor::scene_links::set_shell_links(links);
  model_shape_t shape(ModelRecord(1.0f), "ENEMY\\ABSENT");
  struct Case {
    float y;
    float degrees;
  };
  // Pitch is 30 x (y - top) / height - 35 degrees. With top 100 and height 720, y 460 gives 15 -
  // 35 = -20. There is no clamping: -620 lies a full height above the top and gives -65.
  const Case cases[] = {{100.0f, -35.0f}, {820.0f, -5.0f}, {460.0f, -20.0f}, {-620.0f, -65.0f}};
  for (const Case& c : cases) {
    shape.set_position(30.0f, c.y);
    EXPECT_NEAR(shape.pitch, c.degrees * 0.017453292f, 1e-5f) << c.y;
    EXPECT_EQ(shape.x, 30.0f);
    EXPECT_EQ(shape.y, c.y);
  }
  // Top and bottom are equal, so the height is 0 and the division must use 1 instead: one pixel
  // below the top gives 30 - 35 = -5 degrees.
  links.content_rect = [] { return platform::win::RECT{0, 100, 1280, 100}; };
  velkor::scene_links::set_shell_links(links);
  shape.set_position(0.0f, 101.0f);
  EXPECT_NEAR(shape.pitch, (30.0f - 35.0f) * 0.017453292f, 1e-5f) << "an empty screen counts pixels";
}

TEST_F(ShapeModel, AMissingModelGivesAShapeThatWantsButDrawsNothing) {
  model_shape_t shape(ModelRecord(2.0f), "ENEMY\\ABSENT");
  EXPECT_EQ(shape.model, nullptr);
  // The size is the record's factor times 0.75, so 2 gives 1.5.
  EXPECT_FLOAT_EQ(shape.size, 1.5f);
  shape.set_opacity(0.5);
  // The wanted alpha changes at once, 127.5 rounding to 128, while the applied one keeps its
  // starting value of 255.
  EXPECT_EQ(shape.opacity, 128u);
  EXPECT_EQ(shape.applied_opacity, 255u);
  shape.pre_render(View(20.0f, 0.0f));
  EXPECT_EQ(shape.applied_opacity, 255u) << "nothing to apply it to";
}

TEST_F(ShapeModel, StandsUnderItsScreenPointAtAScreenSizeOfItsScale) {
  // This factor cancels the 0.75 and leaves a size of 1.
  model_shape_t shape(ModelRecord(1.0f / 0.75f), "ENEMY\\ABSENT");
  shape.set_position(400.0f, 300.0f);
  const velkor::render::view_capture_t view = View(20.0f, 0.3f);
  D3DXMATRIX world;
  ASSERT_TRUE(shape.placement(view, world));
  // The fourth matrix row is the figure's position in the world; projected, it has to land on the
  // screen point again, at depth 0.9.
  const D3DXVECTOR3 at = Project(view, D3DXVECTOR3(world._41, world._42, world._43));
  EXPECT_NEAR(at.x, 400.0f, 0.01f);
  EXPECT_NEAR(at.y, 300.0f, 0.01f);
  EXPECT_NEAR(at.z, 0.9f, 1e-4f);
  EXPECT_GT(ScreenHeight(view, world), 1.0f);

  // Twice the scale: twice the figure; a camera further away: the same size on screen.
  const float length = std::hypot(world._21, world._22, world._23);
  // The scale is doubled on the same shape, and the length of the matrix's up row has to double
  // with it.
  shape.set_scale(2.0f);
  ASSERT_TRUE(shape.placement(view, world));
  EXPECT_FLOAT_EQ(std::hypot(world._21, world._22, world._23), 2.0f * length);
  const float twice = ScreenHeight(view, world);
  // The camera stands three times as far away, yet the figure has to match the earlier height
  // within a hundredth of a pixel.
  const velkor::render::view_capture_t far_view = View(60.0f, 0.3f);
  ASSERT_TRUE(shape.placement(far_view, world));
  EXPECT_NEAR(ScreenHeight(far_view, world), twice, 0.01f);
}

TEST_F(ShapeModel, TheSecondPointLiesFurtherAwayOnALargerInterface) {
  model_shape_t shape(ModelRecord(1.0f / 0.75f), "ENEMY\\ABSENT");
  shape.set_position(640.0f, 400.0f);
  const velkor::render::view_capture_t view = View(20.0f, 0.0f);
  D3DXMATRIX world;
  ASSERT_TRUE(shape.placement(view, world));
  const float at_one = ScreenHeight(view, world);
  // The same shape is asked again, so the interface scale has to be read at each placement and not
  // kept from construction.
  velkor::graphic::set_settings_links({[] { return 2.0; }, {}, nullptr});
  ASSERT_TRUE(shape.placement(view, world));
  // 128 pixels away on the floor plane, divided by the scale of 2: close to the size at 1.
  EXPECT_NEAR(ScreenHeight(view, world), at_one, 0.15f * at_one);
  // Perspective shortens the floor unevenly, so half of a step of 128 pixels is not quite a step
  // of 64. Equality would mean the scale was ignored.
  EXPECT_NE(ScreenHeight(view, world), at_one);
}

TEST_F(ShapeModel, ASingularViewPlacesNothing) {
  model_shape_t shape(ModelRecord(1.0f), "ENEMY\\ABSENT");
  velkor::render::view_capture_t view = View(20.0f, 0.0f);
  // A matrix of zeros has no inverse, so no screen point can be carried back into the world. The
  // matrix passed in is not read after the failure.
  std::memset(&view.view, 0, sizeof view.view);
  D3DXMATRIX world;
  EXPECT_FALSE(shape.placement(view, world));
}

}  // namespace
