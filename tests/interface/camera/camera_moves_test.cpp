// What the battle view's camera commands write into the scene's camera, and how the regarding
// camera picks its approach speeds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/stratum/grid.h"
#include "interface/camera/camera_moves.h"
#include "interface/camera/regard_follow.h"
#include "scene3d/render_state.h"

namespace {

using namespace velkor::Interface;
using velkor::make_camera_unique;
using velkor::render_state_t;
using velkor::graphic::raw_camera_t;

// Marks a value as not given. What follows depends on the parameter: a coordinate voids the whole
// call, a speed takes its default.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Holds a bare render state without scene or view, so each camera function is called directly and
// what it wrote is read back from the record.
class CameraMovesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default speeds, 3 to 8 for the camera and 9 to 12 for the perspective, all differ, so a
    // default taken from the wrong entry shows.
    render_state_t::data_t& data = *camera_.data;
    *data.camera_speed = raw_camera_t{3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    *data.perspective_speed = _FLDPERS{9.0f, 10.0f, 11.0f, 12.0f};
    data.base.camera = raw_camera_t{0.0f, 0.0f, 0.0f, 0.5f, 0.6f, 70.0f};
    data.base.perspective = _FLDPERS{0.2f, 1.5f, 1.0f, 2000.0f};
    data.current.camera = data.base.camera;
    data.current.perspective = data.base.perspective;
    // The targets are records of their own, equal to the field's values at first; a changed target
    // is therefore the work of the call under test.
    data.target_camera = std::make_shared<raw_camera_t>(data.base.camera);
    data.target_perspective = std::make_shared<_FLDPERS>(data.base.perspective);
  }
  const raw_camera_t& target() const { return *camera_.data->target_camera; }
  // The speeds in use now, written by the functions beside the target, as opposed to the defaults
  // behind the camera_speed pointer.
  const raw_camera_t& speeds() const { return camera_.data->current.camera_speed; }
  const _FLDPERS& perspective() const { return *camera_.data->target_perspective; }
  const _FLDPERS& perspective_times() const { return camera_.data->current.perspective_speed; }
  // Compares the look-at half of the record only; yaw, pitch and distance are left to the caller.
  void expect_look_at(float x, float y, float z, float sx, float sy, float sz) const {
    EXPECT_EQ(target().targetX, x);
    EXPECT_EQ(target().targetY, y);
    EXPECT_EQ(target().targetZ, z);
    EXPECT_EQ(speeds().targetX, sx);
    EXPECT_EQ(speeds().targetY, sy);
    EXPECT_EQ(speeds().targetZ, sz);
  }

  render_state_t camera_;
};

TEST_F(CameraMovesTest, LookAtIgnoresANanCoordinateAndDefaultsANanSpeed) {
  look_at(camera_, 1.0f, 2.0f, 3.0f, 2.0f);
  expect_look_at(1.0f, 2.0f, 3.0f, 2.0f, 2.0f, 2.0f);
  look_at(camera_, 9.0f, kNan, 9.0f, 1.0f);
  look_at(camera_, kNan, 9.0f, 9.0f, 1.0f);
  // Both the coordinate and the speed are NaN here. The call is dropped as a whole, so the speeds
  // stay 2 and do not fall back to the defaults.
  look_at(camera_, 9.0f, 9.0f, kNan, kNan);
  expect_look_at(1.0f, 2.0f, 3.0f, 2.0f, 2.0f, 2.0f);
  look_at(camera_, -4.0f, 0.0f, 4.0f, kNan);
  expect_look_at(-4.0f, 0.0f, 4.0f, 3.0f, 4.0f, 5.0f);
}

TEST_F(CameraMovesTest, LookAtCellTurnsTheFloorCellIntoItsWorldPoint) {
  const velkor::battle::grid_size_t saved = velkor::battle::current_grid_size();
  velkor::battle::set_grid_size(10, 8);
  struct Case {
    velkor::battle::float_point_t cell;
    float height;
    float x, y, z;
  };
  // On a 10 x 8 floor x is (cell - 5) * 5, so cell 9 gives 20 and cell 4.5 gives -2.5. Fractions
  // are kept and a NaN height means 0.
  const Case cases[] = {
      {{2.0f, 3.0f}, kNan, -15.0f, 0.0f, 0.0f},     // z flipped: (8 - 1 - 3 - 4) * 5
      {{0.0f, 0.0f}, 1.5f, -25.0f, 1.5f, 15.0f},
      {{9.0f, 7.0f}, -2.0f, 20.0f, -2.0f, -20.0f},
      {{4.5f, 3.5f}, kNan, -2.5f, 0.0f, -2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cell.x << "," << c.cell.z);
    look_at_cell(camera_, c.cell, c.height);
    expect_look_at(c.x, c.y, c.z, 3.0f, 4.0f, 5.0f);
  }
  // The last case of the table left (-2.5, 0, -2.5), and a cell with a NaN part must leave it
  // standing.
  look_at_cell(camera_, {kNan, 1.0f}, 0.0f);
  expect_look_at(-2.5f, 0.0f, -2.5f, 3.0f, 4.0f, 5.0f);

  // The same cell as the third case, now given in whole numbers, lands on the same x and z.
  look_at_point(camera_, {9, 7}, 1.0f);
  expect_look_at(20.0f, 1.0f, -20.0f, 3.0f, 4.0f, 5.0f);
  // Whole-number cells cannot hold a NaN, so kInvalidCoordinate takes its part and drops the call.
  look_at_point(camera_, {velkor::battle::kInvalidCoordinate, 2}, 1.0f);
  expect_look_at(20.0f, 1.0f, -20.0f, 3.0f, 4.0f, 5.0f);
  velkor::battle::set_grid_size(saved.width, saved.height);
}

TEST_F(CameraMovesTest, ViewParamNanRestoresTheFieldValueOnceAfterAnOverride) {
  bool overridden = false;
  set_view_param(camera_, overridden, view_param_t::second_angle, kNan, 2.0f);
  EXPECT_FALSE(overridden);
  EXPECT_EQ(target().pitch, 0.6f);
  // SetUp does not touch the speeds in use, so 1 is what the record was created with.
  EXPECT_EQ(speeds().pitch, 1.0f) << "a NaN without override leaves the time too";

  set_view_param(camera_, overridden, view_param_t::second_angle, 0.9f, kNan);
  EXPECT_TRUE(overridden);
  EXPECT_EQ(target().pitch, 0.9f);
  EXPECT_EQ(speeds().pitch, 7.0f) << "the default time of the second angle";

  // Changing the base now shows that the way back reads the field's present value and not one
  // saved when the override began.
  camera_.data->base.camera.pitch = 0.7f;  // the field's value changed meanwhile
  set_view_param(camera_, overridden, view_param_t::second_angle, kNan, 2.0f);
  EXPECT_FALSE(overridden);
  EXPECT_EQ(target().pitch, 0.7f);
  EXPECT_EQ(speeds().pitch, 2.0f);

  // Writes the target past the function: with the flag down, the next NaN has to leave even a
  // value that differs from the field's.
  make_camera_unique(camera_.data->target_camera)->pitch = 1.1f;
  set_view_param(camera_, overridden, view_param_t::second_angle, kNan, 2.0f);
  EXPECT_EQ(target().pitch, 1.1f) << "a second NaN does nothing";

  // Each parameter has its own field value, default time and record entry.
  bool distance_flag = false;
  set_view_param(camera_, distance_flag, view_param_t::distance, 40.0f, kNan);
  EXPECT_EQ(target().distance, 40.0f);
  EXPECT_EQ(speeds().distance, 8.0f);
  // Writing the distance leaves the yaw at its field value.
  EXPECT_EQ(target().yaw, 0.5f);
}

TEST_F(CameraMovesTest, ViewParamSettlesAPendingViewVectorFirst) {
  // Puts a swing in place that the next parameter call has to deal with.
  set_view_vector(camera_, 1.0f, 0.2f, 30.0f, kNan);
  ASSERT_TRUE(camera_.data->swing);
  EXPECT_EQ(camera_.data->swing->factor_x, 3.0f) << "a NaN speed takes the default look-at speeds";
  EXPECT_EQ(camera_.data->swing->factor_z, 5.0f);
  // This second reference makes the record shared, which forces a copy on the next write.
  const std::shared_ptr<raw_camera_t> shared = camera_.data->target_camera;

  bool overridden = false;
  // The swing is dropped at its goal: pitch 0.2 and distance 30 stay from the vector, and only the
  // yaw is replaced by 2. The old record keeps the vector's yaw of 1.
  set_view_param(camera_, overridden, view_param_t::first_angle, 2.0f, 1.0f);
  EXPECT_FALSE(camera_.data->swing);
  EXPECT_NE(camera_.data->target_camera, shared) << "a record shared elsewhere is copied before the write";
  EXPECT_EQ(target().yaw, 2.0f);
  EXPECT_EQ(target().pitch, 0.2f);
  EXPECT_EQ(target().distance, 30.0f);
  EXPECT_EQ(shared->yaw, 1.0f);
}

TEST_F(CameraMovesTest, ViewVectorWithANanValueDoesNothing) {
  // One NaN voids the whole vector: the valid yaw is not written either.
  set_view_vector(camera_, 1.0f, kNan, 30.0f, 2.0f);
  EXPECT_FALSE(camera_.data->swing);
  EXPECT_EQ(target().yaw, 0.5f);
  set_view_vector(camera_, 1.0f, 0.1f, 30.0f, 2.0f);
  ASSERT_TRUE(camera_.data->swing);
  EXPECT_EQ(camera_.data->swing->factor_y, 2.0f);
  EXPECT_EQ(target().distance, 30.0f);
}

TEST_F(CameraMovesTest, PerspectiveParamsFollowTheSameOverrideRules) {
  // Each parameter has a flag of its own, so giving back the fov leaves the aspect overridden.
  bool flags[2] = {false, false};
  set_perspective_param(camera_, flags[0], perspective_param_t::first, 0.4f, kNan);
  set_perspective_param(camera_, flags[1], perspective_param_t::second, 2.0f, 3.0f);
  EXPECT_EQ(perspective().fov, 0.4f);
  EXPECT_EQ(perspective().aspect, 2.0f);
  EXPECT_EQ(perspective_times().fov, 9.0f);
  EXPECT_EQ(perspective_times().aspect, 3.0f);
  // The clip distances share the record with fov and aspect and must come through unchanged.
  EXPECT_EQ(perspective().near, 1.0f);

  set_perspective_param(camera_, flags[0], perspective_param_t::first, kNan, kNan);
  EXPECT_EQ(perspective().fov, 0.2f);
  EXPECT_FALSE(flags[0]);
  EXPECT_TRUE(flags[1]);
  EXPECT_EQ(perspective().aspect, 2.0f);
}

TEST_F(CameraMovesTest, ShakeAppendsAFreshEntry) {
  shake(camera_, 0.5f, 1.0);
  shake(camera_, 0.2f, 4.0);
  ASSERT_EQ(camera_.data->shakes.size(), 2u);
  // The second entry stands behind the first, which is neither replaced nor merged with it.
  const render_state_t::shake_t& second = camera_.data->shakes[1];
  EXPECT_EQ(second.amplitude, 0.2f);
  EXPECT_EQ(second.start, 0.2f);
  EXPECT_EQ(second.elapsed, 0.0);
  EXPECT_EQ(second.duration, 4.0);
}

// The values fit max(0.25, sqrt(distance / 5)): 3.2 gives sqrt(0.64) = 0.8, 0.3125 gives exactly
// 0.25, and 0.05 would give 0.1 and is raised to the floor.
TEST(RegardFollowTest, NearSpeedFactorHasAFloorAndReachesOneAtTheFarDistance) {
  EXPECT_EQ(near_speed_factor(1.25f), 0.5f);
  EXPECT_EQ(near_speed_factor(0.05f), 0.25f);
  EXPECT_EQ(near_speed_factor(0.3125f), 0.25f);
  EXPECT_EQ(near_speed_factor(5.0f), 1.0f);
  EXPECT_FLOAT_EQ(near_speed_factor(3.2f), 0.8f);
}

TEST_F(CameraMovesTest, ApproachPicksSpeedsByDistance) {
  struct Case {
    float dx;
    float sx, sy, sz;
  };
  // Below 5 units the speeds are (3, 4, 5) times near_speed_factor, so 1.25 gives half of them.
  // The sign of the offset does not matter.
  const Case cases[] = {
      {0.0005f, 0.0f, 0.0f, 0.0f},    // on target: at once
      {1.25f, 1.5f, 2.0f, 2.5f},      // half the near speeds
      {0.05f, 0.75f, 1.0f, 1.25f},    // the floor of a quarter
      {5.0f, 3.0f, 4.0f, 5.0f},       // the follow speeds, unscaled
      {-40.0f, 3.0f, 4.0f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    // Ones match none of the expected rows, so speeds left over from the case before cannot pass.
    camera_.data->current.camera_speed = raw_camera_t{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // The distance is measured from where the camera is now, not from its target.
    camera_.data->current.camera.targetX = 10.0f;
    approach(camera_, D3DXVECTOR3(10.0f + c.dx, 0.0f, 0.0f));
    expect_look_at(10.0f + c.dx, 0.0f, 0.0f, c.sx, c.sy, c.sz);
  }

  // Exactly there, or nowhere: the target stays.
  make_camera_unique(camera_.data->target_camera)->targetX = 99.0f;
  // No distance at all differs from the tiny one in the table, which still wrote the target with
  // speeds of zero.
  approach(camera_, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
  approach(camera_, D3DXVECTOR3(kNan, 0.0f, 0.0f));
  EXPECT_EQ(target().targetX, 99.0f);
  // Arrival is a distance below 0.001; the limit itself already counts as away.
  EXPECT_EQ(regard_state_at(camera_, D3DXVECTOR3(10.0f, 0.0f, 0.0009f)), 1);
  EXPECT_EQ(regard_state_at(camera_, D3DXVECTOR3(10.0f, 0.0f, 0.001f)), -1);
}

}  // namespace
