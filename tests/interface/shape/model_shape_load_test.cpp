// Flat model figures on a device: the standing animation they start (each missing one logged),
// and the placement and alpha they give the model before it draws.
#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <filesystem>
#include <string>

#include "interface/shape/model_shape.h"
#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "scene3d/render_view.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/records/fld_table_records.h"

namespace {

using velkor::Interface::actorinf_t;
using velkor::Interface::model_shape_t;

// These tests need a real device because they load models or depend on the device's size. The box
// text is extended with animation sets, turned into a .x file by the data tool, and loaded by a
// model_shape_t from the temporary program folder. One test counts the log lines the constructor
// writes while it looks for a standing animation, another follows placement and alpha through
// pre_render. The last recomputes the figure's size by hand with FloorStep, at three screen
// shapes, and compares it with the matrix from placement.
constexpr const char* kBox =
    "ticks 4800\nframe root - 0 0 0\nmesh body root\nmaterial skin 1 1 1 1\nmaterialname skin\n"
    "box 0 0.5 0 1 1 1 0 root\n";

class ShapeModelLoad : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    SetProgramFolder(program_.path().wstring());
    // The flag is global and the animation test counts log lines, so logging is forced on here and
    // the former value put back in TearDown.
    saved_logging_ = loggingEnabled;
    loggingEnabled = 1;
  }
  void TearDown() override {
    loggingEnabled = saved_logging_;
    SetProgramFolder(L"");
    // The device goes last, after the logging flag and program folder are restored.
    HeadlessDeviceTest::TearDown();
  }
  // Writes mesh\ENEMY\<name>.x: a box with these animation sets.
  void WriteModel(const std::string& name, const std::string& sets) {
    // The text form is the tool's input; it lies in the program folder's root, apart from the mesh
    // folder the shape loads from.
    program_.write(name + ".txt", kBox + sets);
    std::filesystem::create_directories(program_.path() / "mesh" / "ENEMY");
    const test_support::ProgramRun run = test_support::RunDataTool(
        {"xfile", "write", (program_.path() / (name + ".txt")).string(),
         (program_.path() / "mesh" / "ENEMY" / (name + ".x")).string()},
        program_.path());
    // A fatal check leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static actorinf_t Record() {
    actorinf_t record;
    std::memset(&record, 0, sizeof record);
    record.figure_kind = 'M';
    record.size_factor = 1.0f;
    return record;
  }
  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes one character after a match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  test_support::TempFolder program_;
  int saved_logging_ = 1;
};

TEST_F(ShapeModelLoad, EachMissingStandingAnimationIsLoggedAndTheNextTried) {
  ASSERT_NO_FATAL_FAILURE(WriteModel("NOSETS", ""));
  // Both keys hold the same position, so the set exists without moving the box. It spans 0 to
  // 4800, the tick number in the box text.
  ASSERT_NO_FATAL_FAILURE(WriteModel("STOPONLY", "set STOP\nkey root position 0 0 0 0\nkey root position 4800 0 0 0\n"));
  ASSERT_NO_FATAL_FAILURE(WriteModel("STANDING", "set STAND\nkey root position 0 0 0 0\nkey root position 4800 0 0 0\n"));
  struct Case {
    const char* path;
    int logged;
  };
  // The counts show the order of the search: a file with just STOP logs two misses first, one with
  // STAND logs none, and one without sets logs all three.
  for (const Case& c : {Case{"ENEMY\\NOSETS", 3}, Case{"ENEMY\\STOPONLY", 2}, Case{"ENEMY\\STANDING", 0}}) {
    // The capture spans the constructor alone, since the animation is chosen there, and it ends
    // before any check can leave the loop body.
    testing::internal::CaptureStderr();
    model_shape_t shape(Record(), c.path);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(shape.model, nullptr) << c.path;
    EXPECT_EQ(Count(log, "D3DObject::SetAnimation: "), c.logged) << c.path << "\n" << log;
    if (c.logged == 3) {
      // The colon and the closing quote pin the whole name, so a longer name that merely contains
      // STAND would not count.
      for (const char* name : {":STAND\"", ":MOVE\"", ":STOP\""}) EXPECT_EQ(Count(log, name), 1) << name;
    }
  }
}

TEST_F(ShapeModelLoad, BeforeDrawingTheModelTakesItsPlacementAndAlpha) {
  ASSERT_NO_FATAL_FAILURE(WriteModel("STANDING", "set STAND\nkey root position 0 0 0 0\nkey root position 4800 0 0 0\n"));
  model_shape_t shape(Record(), "ENEMY\\STANDING");
  ASSERT_NE(shape.model, nullptr);
  velkor::render::view_capture_t view;
  view.viewport = {0, 0, 64, 64, 0.0f, 1.0f};
  // 0.7853982 radians is a 45 degree field of view; the aspect of 1 matches the square viewport.
  D3DXMatrixPerspectiveFovLH(&view.projection, 0.7853982f, 1.0f, 1.0f, 100.0f);
  const D3DXVECTOR3 eye(0.0f, 10.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view.view, &eye, &at, &up);
  shape.set_position(32.0f, 40.0f);
  shape.set_opacity(0.25);
  shape.pre_render(view);
  D3DXMATRIX expected;
  ASSERT_TRUE(shape.placement(view, expected));
  // placement gets the same view and the same shape state as pre_render did, so the matrices can
  // be compared exactly, without a tolerance.
  EXPECT_TRUE(shape.world == expected);
  // 0.25 x 255 is 63.75, which rounds to 64.
  EXPECT_EQ(shape.applied_opacity, 64u);
  EXPECT_FALSE(shape.dirty);
  shape.set_opacity(1.0);
  EXPECT_EQ(shape.applied_opacity, 64u) << "applied only before the model draws";
  shape.pre_render(view);
  EXPECT_EQ(shape.applied_opacity, 255u);
}

}  // namespace

namespace {

// The plane distance that 64 pixels make under the screen point, measured upwards or leftwards.
float FloorStep(const velkor::render::view_capture_t& view, float x, float y, float dx, float dy) {
  // With an identity world matrix, unprojecting gives points in world space.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The screen point is taken at depth 0.9 and fixes the height of the floor plane. The shifted
  // pixel is taken at depths 0 and 1, which gives the line of sight through it.
  const D3DXVECTOR3 screen(x, y, 0.9f), near_screen(x + dx, y + dy, 0.0f), far_screen(x + dx, y + dy, 1.0f);
  D3DXVECTOR3 point, near_point, far_point, hit;
  D3DXVec3Unproject(&point, &screen, &view.viewport, &view.projection, &view.view, &identity);
  D3DXVec3Unproject(&near_point, &near_screen, &view.viewport, &view.projection, &view.view, &identity);
  D3DXVec3Unproject(&far_point, &far_screen, &view.viewport, &view.projection, &view.view, &identity);
  D3DXPLANE floor;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXPlaneFromPointNormal(&floor, &point, &up);
  // Where that line of sight meets the horizontal plane is the second floor point; its distance
  // from the first is the result.
  D3DXPlaneIntersectLine(&hit, &floor, &near_point, &far_point);
  const D3DXVECTOR3 apart = point - hit;
  return std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
}

// The fixture creates no device in SetUp, because each case needs one of its own size.
class ShapeModelAspect : public test_support::HeadlessDeviceTest {};

// Up to 16:9 the figure's size is measured 64 pixels above its point, on wider screens 64
// pixels to its left.
TEST_F(ShapeModelAspect, TheSizeIsMeasuredUpwardsUpTo16To9AndLeftwardsBeyond) {
  struct Case {
    int width, height;
    bool leftwards;
  };
  // The ratios are 1, exactly 16:9 and 4, so the middle case pins the limit itself to the upward
  // side.
  for (const Case& c : {Case{64, 64, false}, Case{160, 90, false}, Case{200, 50, true}}) {
    // No device exists on the first pass. Later passes drop the previous one, and the last is left
    // to the fixture's own TearDown.
    if (sdl_ != nullptr) HeadlessDeviceTest::TearDown();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(c.width, c.height));
    actorinf_t record;
    std::memset(&record, 0, sizeof record);
    // The shape multiplies the factor by 0.75, so this gives size 1 and the matrix scale equals
    // the floor distance itself.
    record.size_factor = 1.0f / 0.75f;
    model_shape_t shape(record, "");
    const float x = c.width * 0.5f, y = c.height * 0.75f;
    shape.set_position(x, y);
    velkor::render::view_capture_t view;
    view.viewport = {0, 0, static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height), 0.0f, 1.0f};
    D3DXMatrixPerspectiveFovLH(&view.projection, 0.7853982f, static_cast<float>(c.width) / c.height, 1.0f, 100.0f);
    const D3DXVECTOR3 eye(3.0f, 10.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view.view, &eye, &at, &up);
    D3DXMATRIX world;
    ASSERT_TRUE(shape.placement(view, world));
    const float expected = c.leftwards ? FloorStep(view, x, y, -64.0f, 0.0f) : FloorStep(view, x, y, 0.0f, -64.0f);
    const float other = c.leftwards ? FloorStep(view, x, y, 0.0f, -64.0f) : FloorStep(view, x, y, -64.0f, 0.0f);
    // The gap must exceed 1 percent, far above the 0.01 percent tolerance below, so measuring in
    // the wrong direction cannot pass.
    ASSERT_GT(std::fabs(expected - other), 0.01f * expected) << "the two ways must differ to tell them apart";
    // The length of the first matrix row is the scale along the figure's x axis, whatever its
    // rotation.
    EXPECT_NEAR(std::hypot(world._11, world._12, world._13), expected, 1e-4f * expected) << c.width << "x" << c.height;
  }
}

}  // namespace
